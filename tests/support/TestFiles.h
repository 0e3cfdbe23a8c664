#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ozn/utility/error/OzuException.h"
#include "ozn/utility/file/OzuMemFile.h"

namespace ozn::test {

inline void WriteBytes(OzuFile& file, std::string_view bytes) { file.Write(bytes.data(), bytes.size()); }

/// Reads up to `count` bytes at the file's position.
inline std::string ReadBytes(OzuFile& file, std::uint64_t count) {
    std::string bytes(count, '\0');
    bytes.resize(file.Read(bytes.data(), count));
    return bytes;
}

/// The whole content of a file. Its position stays.
inline std::string ContentOf(OzuFile& file) {
    const auto position = static_cast<std::int64_t>(file.GetPosition());
    file.Seek(0, OzuFile::FROM_BEGIN);
    std::string bytes = ReadBytes(file, file.GetLength());
    file.Seek(position, OzuFile::FROM_BEGIN);
    return bytes;
}

inline std::string RandomBytes(std::mt19937& random, std::size_t count) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

/// A memory file that starts with the given content, positioned at its beginning.
class BytesFile : public OzuMemFile {
public:
    explicit BytesFile(std::string_view bytes = {}) {
        WriteBytes(*this, bytes);
        Seek(0, FROM_BEGIN);
    }
    explicit BytesFile(const std::vector<std::uint8_t>& bytes)
        : BytesFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}
};

/// A memory file whose n-th write or read, counted from 1, throws OzuFileException and moves no bytes.
/// Later ones work again, so that a failure which was swallowed shows as a success.
class FailingFile : public BytesFile {
public:
    using BytesFile::BytesFile;

    void FailAtWrite(std::uint64_t n) { m_writesToFailure = n; }
    void FailAtRead(std::uint64_t n) { m_readsToFailure = n; }
    /// False once n is beyond the transfers that an operation makes: the end of a loop over all n.
    bool HasFailed() const { return m_hasFailed; }

protected:
    std::uint64_t OnRead(void* buffer, std::uint64_t count) override {
        CountDown(m_readsToFailure);
        return BytesFile::OnRead(buffer, count);
    }
    void OnWrite(const void* buffer, std::uint64_t count) override {
        CountDown(m_writesToFailure);
        BytesFile::OnWrite(buffer, count);
    }

private:
    void CountDown(std::uint64_t& remaining) {
        if (remaining == 0 || --remaining > 0) return;
        m_hasFailed = true;
        throw OzuFileException(OzuFileException::hardIO);
    }

    std::uint64_t m_writesToFailure = 0;
    std::uint64_t m_readsToFailure = 0;
    bool m_hasFailed = false;
};

/// A fresh folder on disk, removed with its contents at the end of the test.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        do {
            m_path = std::filesystem::temp_directory_path() / ("ozn_test_" + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_path));
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path() const { return m_path.string(); }
    std::string Path(const std::string& name) const { return (m_path / name).string(); }
    bool IsEmpty() const { return std::filesystem::is_empty(m_path); }

    /// Creates a file in the folder and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const {
        std::ofstream(m_path / name, std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path m_path;
};

}  // namespace ozn::test
