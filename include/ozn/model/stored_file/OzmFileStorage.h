#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ozn/model/stored_file/OzmAbstractStoredFile.h"
#include "ozn/utility/file/OzuFile.h"
#include "ozn/utility/file/OzuTemporaryDirectory.h"

namespace ozn {

/// A store of files, each known by a text id. Adding copies the bytes and replaces those the id had.
class OZN_API OzmFileStorage : public OzuRefCountPointeeBase {
public:
    ~OzmFileStorage() override;
    OzmFileStorage(const OzmFileStorage&) = delete;
    OzmFileStorage& operator=(const OzmFileStorage&) = delete;

    bool IsFileExist(const std::string& strFileId) const { return OnIsFileExist(strFileId); }

    /// `nOption` is passed to the hook; the library's storages ignore it.
    void AddAbstractStoredFile(const std::string& strFileId, OzuRefCountPtr<OzmAbstractStoredFile> pzStoredFile,
                               std::int32_t nOption = 0) {
        OnAddAbstractStoredFile(strFileId, pzStoredFile, nOption);
    }
    /// Copies from the source's position to its end.
    void AddFile(const std::string& strFileId, OzuFile* pzSource, std::int32_t nOption = 0) {
        OnAddFile(strFileId, pzSource, nOption);
    }

    OzuRefCountPtr<OzmAbstractStoredFile> GetAbstractStoredFile(const std::string& strFileId) const {
        return OnGetAbstractStoredFile(strFileId);
    }

    // The caller deletes the result, after flushing what it wrote. Opening to write starts an empty file.
    OzuFile* OpenFileToRead(const std::string& strFileId) { return OnOpenFileToRead(strFileId); }
    OzuFile* OpenFileToWrite(const std::string& strFileId) { return OnOpenFileToWrite(strFileId); }
    OzuFile* OpenFileToReadWrite(const std::string& strFileId) { return OnOpenFileToReadWrite(strFileId); }

    /// An unknown id is ignored.
    void RemoveFile(const std::string& strFileId) { OnRemoveFile(strFileId); }

protected:
    OzmFileStorage() = default;

    virtual bool OnIsFileExist(const std::string& strFileId) const = 0;
    // By default both write through OnOpenFileToWrite.
    virtual void OnAddAbstractStoredFile(const std::string& strFileId,
                                         OzuRefCountPtr<OzmAbstractStoredFile> pzStoredFile, std::int32_t nOption);
    virtual void OnAddFile(const std::string& strFileId, OzuFile* pzSource, std::int32_t nOption);
    virtual OzuRefCountPtr<OzmAbstractStoredFile> OnGetAbstractStoredFile(const std::string& strFileId) const = 0;
    virtual OzuFile* OnOpenFileToRead(const std::string& strFileId) = 0;
    virtual OzuFile* OnOpenFileToWrite(const std::string& strFileId) = 0;
    virtual OzuFile* OnOpenFileToReadWrite(const std::string& strFileId) = 0;
    virtual void OnRemoveFile(const std::string& strFileId) = 0;
};

/// Keeps each file on disk, in a private temporary folder that is made for the first file and goes
/// with the storage. Its stored files can be copied only while it lives.
///
/// An id that is empty, "." or "..", or holds a separator or a zero byte, names no file: adding or
/// opening it throws OzuFileException. Asking for the stored file of an unknown id throws too.
class OZN_API OzmTempFileController : public OzmFileStorage {
public:
    OzmTempFileController();
    ~OzmTempFileController() override;

protected:
    bool OnIsFileExist(const std::string& strFileId) const override;
    void OnAddAbstractStoredFile(const std::string& strFileId, OzuRefCountPtr<OzmAbstractStoredFile> pzStoredFile,
                                 std::int32_t nOption) override;
    void OnAddFile(const std::string& strFileId, OzuFile* pzSource, std::int32_t nOption) override;
    OzuRefCountPtr<OzmAbstractStoredFile> OnGetAbstractStoredFile(const std::string& strFileId) const override;
    OzuFile* OnOpenFileToRead(const std::string& strFileId) override;
    OzuFile* OnOpenFileToWrite(const std::string& strFileId) override;
    OzuFile* OnOpenFileToReadWrite(const std::string& strFileId) override;
    void OnRemoveFile(const std::string& strFileId) override;

private:
    std::string GetDirectoryPath() const;
    std::string GetFilePath(const std::string& strFileId) const;
    OzuFile* OpenFile(const std::string& strFileId, const char* acMode) const;
    template <class Add>
    void AddNew(const std::string& strFileId, Add add);
    template <class CopyTo>
    void Replace(const std::string& strFileId, std::int32_t nOption, CopyTo copyTo);

    OzuTemporaryDirectory m_zTemporaryDirectory;
};

/// Keeps each file in memory. The stored file of an unknown id is null.
///
/// An opened file has its own position, and keeps the bytes it was opened on when its id is removed
/// or given new ones.
class OZN_API OzmMemFileController : public OzmFileStorage {
public:
    OzmMemFileController();
    ~OzmMemFileController() override;

protected:
    bool OnIsFileExist(const std::string& strFileId) const override;
    void OnAddAbstractStoredFile(const std::string& strFileId, OzuRefCountPtr<OzmAbstractStoredFile> pzStoredFile,
                                 std::int32_t nOption) override;
    void OnAddFile(const std::string& strFileId, OzuFile* pzSource, std::int32_t nOption) override;
    OzuRefCountPtr<OzmAbstractStoredFile> OnGetAbstractStoredFile(const std::string& strFileId) const override;
    OzuFile* OnOpenFileToRead(const std::string& strFileId) override;
    OzuFile* OnOpenFileToWrite(const std::string& strFileId) override;
    OzuFile* OnOpenFileToReadWrite(const std::string& strFileId) override;
    void OnRemoveFile(const std::string& strFileId) override;

private:
    OzmMemoryStoredFile& FindOrAdd(const std::string& strFileId);

    std::map<std::string, OzuRefCountPtr<OzmMemoryStoredFile>> m_zMemFileMap;  ///< By the id in UTF-8.
};

}  // namespace ozn
