#pragma once

#include <cstddef>
#include <string>

#include "ozn/Export.h"

namespace ozn {

class OzuString;

/// A path in the form that the system's file functions take. Its operations work on the text alone.
///
/// Text goes in and comes out in the current character-set mode. Windows keeps it in the ANSI code page;
/// elsewhere a name has no code page and its bytes stay as they are. Both "/" and "\" are separators.
class OZN_API OzuFilePath {
public:
    OzuFilePath() = default;
    OzuFilePath(const char* acPath);
    OzuFilePath(const std::string& strPath);
    OzuFilePath(const OzuString& strPath);
    OzuFilePath(const OzuFilePath&) = default;
    virtual ~OzuFilePath();

    OzuFilePath& operator=(const char* acPath) { return *this = OzuFilePath(acPath); }
    OzuFilePath& operator=(const std::string& strPath) { return *this = OzuFilePath(strPath); }
    OzuFilePath& operator=(const OzuString& strPath) { return *this = OzuFilePath(strPath); }
    OzuFilePath& operator=(const OzuFilePath&) = default;

    /// The stored text, for the system's and the standard streams' file functions.
    const char* c_str_acp() const { return m_strPath.c_str(); }
    std::string stream_path_str() const { return m_strPath; }
    operator std::string() const;

    bool empty() const { return m_strPath.empty(); }
    std::size_t size() const { return m_strPath.size(); }
    /// Compares bytes: case and the kind of separator count.
    bool operator==(const OzuFilePath& zOther) const { return m_strPath == zOther.m_strPath; }

    /// Up to and including the last separator.
    std::string GetDirectory() const;
    std::string GetFileName() const;
    /// With its dot, and not converted. A dot that begins the file name starts no extension.
    std::string GetExtension() const;
    /// `strExtension` brings its own dot and is not converted.
    void ReplaceExtension(const std::string& strExtension);
    /// Adds a component, after the system's separator where one is needed.
    void AppendName(const std::string& strName);
    void RemoveLastSeparator();

private:
    std::string m_strPath;
};

}  // namespace ozn
