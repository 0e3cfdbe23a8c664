#pragma once

#include <memory>
#include <string>

#include "ozn/Export.h"
#include "ozn/utility/core/OzuRefCountPtr.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

class OzuFile;
class OzuMemFile;

/// The bytes of a file that travels with a model, wherever they are kept.
class OZN_API OzmAbstractStoredFile : public OzuRefCountPointeeBase {
public:
    ~OzmAbstractStoredFile() override;
    OzmAbstractStoredFile(const OzmAbstractStoredFile&) = delete;
    OzmAbstractStoredFile& operator=(const OzmAbstractStoredFile&) = delete;

    virtual bool IsAvailable() const = 0;
    /// Writes all the bytes at the destination's position.
    virtual void CopyTo(OzuFile* pzDestinationFile) const = 0;
    /// Creates or overwrites the file of that path.
    virtual void CopyTo(const std::string& strDestinationPath) const = 0;

protected:
    OzmAbstractStoredFile() = default;
};

/// A stored file that holds a copy of its source in memory.
class OZN_API OzmMemoryStoredFile : public OzmAbstractStoredFile {
public:
    OzmMemoryStoredFile();
    /// Copies from the source's position to its end.
    explicit OzmMemoryStoredFile(OzuFile* pzSource);
    explicit OzmMemoryStoredFile(OzuRefCountPtr<OzmAbstractStoredFile> pzSource);
    ~OzmMemoryStoredFile() override;

    static OzuRefCountPtr<OzmMemoryStoredFile> Create(OzuFile* pzSource);
    static OzuRefCountPtr<OzmMemoryStoredFile> Create(OzuRefCountPtr<OzmAbstractStoredFile> pzSource);

    bool IsAvailable() const override;
    void CopyTo(OzuFile* pzDestinationFile) const override;
    void CopyTo(const std::string& strDestinationPath) const override;

private:
    friend class OzmMemFileController;

    std::shared_ptr<OzuMemFile> m_pzMemFile;  ///< Shared with the files that a storage has opened on it.
};

/// A stored file that refers to a file on disk. It neither owns that file nor deletes it.
class OZN_API OzmFullPathStoredFile : public OzmAbstractStoredFile {
public:
    explicit OzmFullPathStoredFile(const std::string& strFullPath);
    ~OzmFullPathStoredFile() override;

    static OzuRefCountPtr<OzmAbstractStoredFile> Create(const std::string& strFullPath);

    /// Only says that there is a path, not that the file exists.
    bool IsAvailable() const override;
    void CopyTo(OzuFile* pzDestinationFile) const override;
    /// Does nothing when the destination is the file itself.
    void CopyTo(const std::string& strDestinationPath) const override;

private:
    friend class OzmTempFileController;

    bool IsAt(const std::string& strPath) const;

    OzuString m_strFullPath;
};

}  // namespace ozn
