/*
 * Gives the Windows form of the platform layer: folders, streams, raw file handles and mapped
 * views, on top of Win32 and the C runtime. Raw handles travel as OzuFileHandle and are turned
 * back into HANDLE for the system calls. To map a file, a caller passes its handle to
 * CreateMapping and the result to MapView, at offsets that are multiples of GetViewGranularity.
 * Failures that are reported come back as return values.
 */
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <tuple>

#include "platform/Platform.h"

namespace ozn::platform {

namespace {

// ReadFile and WriteFile take a 32-bit count. Without this cap, st_Low would cut a request of
// exactly 4 GiB to 0 bytes.
constexpr std::uint64_t kMaxTransfer = 1 << 30;
constexpr int kWriteAccess = 2;

HANDLE st_Native(OzuFileHandle handle) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle)); }

OzuFileHandle st_Wrap(HANDLE handle) { return static_cast<OzuFileHandle>(reinterpret_cast<std::intptr_t>(handle)); }

DWORD st_Low(std::uint64_t value) { return static_cast<DWORD>(value); }

DWORD st_High(std::uint64_t value) { return static_cast<DWORD>(value >> 32); }

std::uint64_t st_Join(DWORD high, DWORD low) { return std::uint64_t{high} << 32 | low; }

/// The volume and the file's number on it.
std::optional<std::tuple<DWORD, DWORD, DWORD>> st_Identify(const char* path) {
    // Access 0 is enough to query metadata, and the full sharing keeps this short opening from
    // blocking other users of the file.
    const HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    // Some network drives give every file the number 0.
    if (!known || st_Join(info.nFileIndexHigh, info.nFileIndexLow) == 0) return std::nullopt;
    return std::tuple(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
}

void st_RemoveContents(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    // An open search keeps the folder in use, so it has to end before RemoveTree calls _rmdir;
    // leaving this function ends it.
    const std::unique_ptr<void, decltype(&FindClose)> closer(search, &FindClose);
    do {
        const std::string_view name = entry.cFileName;
        // The search also lists the folder itself and its parent; following them would recurse
        // without end or leave the tree.
        if (name != "." && name != "..") RemoveTree(folder + kSeparator + entry.cFileName);
    } while (FindNextFileA(search, &entry));
}

}  // namespace

int GetProcessNumber() { return _getpid(); }

std::string GetTemporaryFolder() {
    // The first call returns the size with the terminating null, the second the length without it.
    // A length that is not below the size means that the path grew in between or that no path was
    // found, and the result is empty.
    std::string path(GetTempPathA(0, nullptr), '\0');
    const DWORD length = GetTempPathA(static_cast<DWORD>(path.size()), path.data());
    path.resize(length < path.size() ? length : 0);
    return path;
}

bool IsWritableFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           _access(path, kWriteAccess) == 0;
}

bool MakePrivateFolder(const char* path) { return _mkdir(path) == 0; }

// Failures are not reported. A file that cannot be deleted also keeps its parent folders, since
// _rmdir removes only empty ones.
void RemoveTree(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        _unlink(path.c_str());
        return;
    }
    // A junction or a link to a folder is removed like an empty folder.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) st_RemoveContents(path);
    _rmdir(path.c_str());
}

bool PathExists(const char* path) { return _access(path, 0) == 0; }

bool IsSameFile(const char* first, const char* second) {
    const auto identity = st_Identify(first);
    // Two paths without an identity would compare equal as empty optionals, so the first must hold
    // a value.
    return identity && identity == st_Identify(second);
}

std::FILE* CreateNewStream(const char* path) {
    // _O_EXCL refuses a path that exists, so the _unlink below does not hit a file that was there
    // before.
    const int descriptor = _open(path, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return nullptr;
    std::FILE* pStream = _fdopen(descriptor, "w+b");
    // A stream owns its descriptor, but without one the descriptor must be closed here, and before
    // _unlink, which fails on an open file.
    if (!pStream) {
        _close(descriptor);
        _unlink(path);
    }
    return pStream;
}

void SeekStream(std::FILE* pStream, std::int64_t offset, Origin origin) {
    _fseeki64(pStream, offset, static_cast<int>(origin));
}

std::uint64_t GetStreamPosition(std::FILE* pStream) { return static_cast<std::uint64_t>(_ftelli64(pStream)); }

// Share mode 0 keeps others from opening the file, and the system deletes it when ReleaseHandle
// closes the handle.
OzuFileHandle CreateScratchFile(const char* path) {
    return st_Wrap(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_FLAG_RANDOM_ACCESS | FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY,
                               nullptr));
}

void ReleaseHandle(OzuFileHandle handle) { CloseHandle(st_Native(handle)); }

// May move fewer bytes than asked, so a caller has to loop. An empty optional is a failure; 0 is
// the end of the file.
std::optional<std::uint64_t> ReadSome(OzuFileHandle file, void* pBuffer, std::uint64_t count) {
    DWORD moved = 0;
    if (!ReadFile(st_Native(file), pBuffer, st_Low((std::min)(count, kMaxTransfer)), &moved, nullptr)) return {};
    return moved;
}

std::optional<std::uint64_t> WriteSome(OzuFileHandle file, const void* pBuffer, std::uint64_t count) {
    DWORD moved = 0;
    if (!WriteFile(st_Native(file), pBuffer, st_Low((std::min)(count, kMaxTransfer)), &moved, nullptr)) return {};
    return moved;
}

std::uint64_t SeekFile(OzuFileHandle file, std::int64_t offset, Origin origin) {
    static_assert(FILE_BEGIN == SEEK_SET && FILE_CURRENT == SEEK_CUR && FILE_END == SEEK_END);
    auto high = static_cast<LONG>(st_High(offset));
    // A low half of 0xFFFFFFFF is the error mark but also a legal result, as at position
    // 0x1FFFFFFFF. Only the last error tells them apart, so it is cleared first.
    SetLastError(NO_ERROR);
    const DWORD low =
        SetFilePointer(st_Native(file), static_cast<LONG>(st_Low(offset)), &high, static_cast<DWORD>(origin));
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return ~std::uint64_t{0};
    return st_Join(static_cast<DWORD>(high), low);
}

// Returns 0 on failure, just as for an empty file.
std::uint64_t GetFileLength(OzuFileHandle file) {
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(st_Native(file), &high);
    return low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR ? 0 : st_Join(high, low);
}

void FlushFile(OzuFileHandle file) { FlushFileBuffers(st_Native(file)); }

std::uint64_t GetViewGranularity() {
    static const std::uint64_t s_granularity = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwAllocationGranularity != 0 ? info.dwAllocationGranularity : 0x10000;
    }();
    return s_granularity;
}

// A size of 0 stands for the current length of the file, and a writable mapping larger than the
// file extends it.
OzuFileHandle CreateMapping(OzuFileHandle file, std::uint64_t size, bool readOnly) {
    // Unnamed: under a name that exists already, the system would hand out that other mapping.
    const HANDLE mapping = CreateFileMappingA(st_Native(file), nullptr, readOnly ? PAGE_READONLY : PAGE_READWRITE,
                                              st_High(size), st_Low(size), nullptr);
    return mapping ? st_Wrap(mapping) : OzuFileHandle::INVALID;
}

void* MapView(OzuFileHandle mapping, std::uint64_t offset, std::uint64_t size, bool readOnly) {
    return MapViewOfFile(st_Native(mapping), readOnly ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS, st_High(offset),
                         st_Low(offset), size);
}

void UnmapView(void* pView, std::uint64_t) { UnmapViewOfFile(pView); }

// A file that a view shows cannot be cut here: the system refuses while the mapping is open.
bool CopyWithView(void* pTarget, const void* pSource, std::size_t count) {
    std::memcpy(pTarget, pSource, count);
    return true;
}

}  // namespace ozn::platform
