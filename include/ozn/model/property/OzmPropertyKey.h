#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "ozn/Export.h"

namespace ozn {

class OzuString;

/// The name of a property: a path such as "$ClippingPlane/Origin", in the current character-set mode.
///
/// Any text is a key. Keys compare and sort by their bytes.
class OZN_API OzmPropertyKey {
public:
    OzmPropertyKey() = default;
    OzmPropertyKey(const char* pcPath) : m_strPath(pcPath) {}
    OzmPropertyKey(std::string strPath) : m_strPath(std::move(strPath)) {}
    OzmPropertyKey(const OzuString& strPath);

    const std::string& GetString() const { return m_strPath; }
    std::size_t find(const std::string& strPart, std::size_t nStart = 0) const {
        return m_strPath.find(strPart, nStart);
    }

    bool operator==(const OzmPropertyKey& zOther) const { return m_strPath == zOther.m_strPath; }
    bool operator==(const char* pcPath) const { return m_strPath == pcPath; }
    std::strong_ordering operator<=>(const OzmPropertyKey& zOther) const { return m_strPath <=> zOther.m_strPath; }

    /// The text before the last "/"; the empty key when there is none.
    OzmPropertyKey GetParent() const;
    OzmPropertyKey GetChild(const std::string& strName) const;
    /// The child "$<nIndex>". The index is written as a signed 32-bit number.
    OzmPropertyKey ArrayIndex(std::uint64_t nIndex) const;
    /// The child "$n".
    OzmPropertyKey ArrayLength() const;
    /// Whether this key is `zArray.ArrayIndex(*pnIndex)`. Fails for a key that ends in "/".
    bool IsArrayIndexOf(const OzmPropertyKey& zArray, std::uint64_t* pnIndex = nullptr) const;

private:
    std::string m_strPath;
};

}  // namespace ozn
