#pragma once

#include <cstdint>
#include <string>

#include "ozn/utility/text/OzuString.h"

namespace ozn {

/// A private folder that is removed, with everything in it, by Close and by destruction.
class OZN_API OzuTemporaryDirectory {
public:
    /// Numbers the folders of this process.
    static volatile std::int32_t s_nId;

    /// The folder is made inside the one that this environment variable names, if that is writable,
    /// and otherwise inside the system's temporary folder.
    explicit OzuTemporaryDirectory(const OzuString& strVariableName = OzuString());
    ~OzuTemporaryDirectory();
    OzuTemporaryDirectory(const OzuTemporaryDirectory&) = delete;
    OzuTemporaryDirectory& operator=(const OzuTemporaryDirectory&) = delete;

    /// The folder was made, still exists and is writable.
    bool IsOpened() const;
    void Open();
    /// In the current character-set mode; empty before Open.
    std::string GetDirectoryPath() const;
    /// Links are removed, never followed. What cannot be removed stays behind without a report.
    void Close();

private:
    bool MakeSubDirectory(const std::string& strSystemBase);

    OzuString m_strVariableName;
    std::string m_strSystemPath;
};

}  // namespace ozn
