#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "ozn/Export.h"

namespace ozn {

enum OzuCharSetMode : std::uint32_t {
    OZU_CHARSET_ACP = 0,  ///< The ANSI code page of the process; 1252 on Linux.
    OZU_CHARSET_UTF8 = 1,
};

/// A byte string that knows its encoding, and hands its text out in the process-wide current mode.
///
/// Reading it in another mode than its own converts it in place, const or not, which invalidates
/// earlier references to its text. A character that the code page lacks then shows as "_", but is
/// not lost: the UTF-8 form keeps it until the string is changed.
class OZN_API OzuString {
public:
    OzuString(const char* text = "", OzuCharSetMode mode = GetCharSetMode())
        : m_eCharSet(mode), m_strBytes(text ? text : "") {}
    OzuString(std::string text, OzuCharSetMode mode = GetCharSetMode())
        : m_eCharSet(mode), m_strBytes(std::move(text)) {}
    OzuString(const OzuString& other);
    OzuString(OzuString&&) noexcept = default;
    virtual ~OzuString();

    OzuString& operator=(const OzuString& other) { return *this = OzuString(other); }
    OzuString& operator=(OzuString&&) noexcept = default;

    // Plain text is taken to be in the current mode.
    OzuString& operator=(const char* text) { return *this = OzuString(text); }
    OzuString& operator=(const std::string& text) { return *this = OzuString(text); }

    // The text in the current mode.
    const std::string& GetString() const {
        if (m_eCharSet != s_eCurrentCharSetMode) ConvertToCurrentMode();
        return m_strBytes;
    }
    const char* c_str() const { return GetString().c_str(); }
    std::size_t size() const { return GetString().size(); }
    operator const std::string&() const { return GetString(); }

    // The stored bytes, in the string's own mode. The index is not tested.
    char operator[](std::size_t index) const { return m_strBytes[index]; }
    char& operator[](std::size_t index) { return m_strBytes[index]; }
    bool empty() const { return m_strBytes.empty(); }
    OzuCharSetMode GetCharSet() const { return m_eCharSet; }

    // Copies in a given encoding; the string stays as it is.
    std::string GetAcpString() const;
    std::string GetUTF8String() const;

    /// Strings of one mode compare their bytes, others their UTF-8 forms. Across modes that is no
    /// consistent order for text outside ASCII: key a map of mixed strings by GetUTF8String.
    bool operator<(const OzuString& other) const { return Compare(other) < 0; }
    bool operator==(const OzuString& other) const { return Compare(other) == 0; }
    bool operator==(const char* text) const { return *this == OzuString(text); }

    /// Whether the text is printable ASCII. An empty string fails an assertion.
    bool IsPrintableCharactersString() const;

    static void SetCharSetMode(OzuCharSetMode mode) { s_eCurrentCharSetMode = mode; }
    static OzuCharSetMode GetCharSetMode() { return s_eCurrentCharSetMode; }

    static OzuCharSetMode s_eCurrentCharSetMode;

private:
    void ConvertToCurrentMode() const;
    int Compare(const OzuString& other) const;

    mutable OzuCharSetMode m_eCharSet;
    mutable std::string m_strBytes;
    mutable std::unique_ptr<std::string>
        m_pLosslessUTF8;  // what m_strBytes was converted from, if that lost characters
};

/// Sets the current character-set mode for a scope.
class OZN_API OzuAutoRestoreCharSetMode {
public:
    explicit OzuAutoRestoreCharSetMode(OzuCharSetMode mode = OzuString::GetCharSetMode())
        : m_eSavedMode(OzuString::GetCharSetMode()) {
        OzuString::SetCharSetMode(mode);
    }
    OzuAutoRestoreCharSetMode(const OzuAutoRestoreCharSetMode&) = delete;
    OzuAutoRestoreCharSetMode& operator=(const OzuAutoRestoreCharSetMode&) = delete;
    ~OzuAutoRestoreCharSetMode() { OzuString::SetCharSetMode(m_eSavedMode); }

private:
    OzuCharSetMode m_eSavedMode;
};

}  // namespace ozn
