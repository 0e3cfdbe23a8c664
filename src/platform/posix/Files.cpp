#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <tuple>

#include "platform/Platform.h"

namespace ozn::platform {

namespace {

constexpr std::uint64_t kMaxTransfer = 1 << 30;

int st_Descriptor(OzuFileHandle handle) { return static_cast<int>(handle); }

int st_CreateExclusively(const char* path) { return open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); }

template <class Transfer, class Bytes>
std::optional<std::uint64_t> st_Transfer(Transfer transfer, OzuFileHandle file, Bytes* pBuffer, std::uint64_t count) {
    for (;;) {
        const ssize_t moved = transfer(st_Descriptor(file), pBuffer, std::min(count, kMaxTransfer));
        if (moved >= 0) return moved;
        if (errno != EINTR) return std::nullopt;
    }
}

/// Reserves real blocks: over a hole, a full disk would end the process at some later store into a view.
bool st_Reserve(OzuFileHandle file, std::uint64_t size) {
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
    const auto oldLength = static_cast<off_t>(GetFileLength(file));
    int error = EINTR;
    while (error == EINTR) error = posix_fallocate(st_Descriptor(file), 0, static_cast<off_t>(size));
    if (error != 0) std::ignore = ftruncate(st_Descriptor(file), oldLength);
    return error == 0;
}

}  // namespace

int GetProcessNumber() { return getpid(); }

std::string GetTemporaryFolder() {
    const char* path = std::getenv("TMPDIR");
    return path && *path ? path : P_tmpdir;
}

bool IsWritableFolder(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode) && access(path, W_OK) == 0;
}

bool MakePrivateFolder(const char* path) { return mkdir(path, 0700) == 0; }

void RemoveTree(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return;
    if (!S_ISDIR(status.st_mode)) {
        unlink(path.c_str());
        return;
    }
    if (const std::unique_ptr<DIR, int (*)(DIR*)> folder{opendir(path.c_str()), closedir}) {
        while (const dirent* pEntry = readdir(folder.get())) {
            const std::string_view name = pEntry->d_name;
            if (name != "." && name != "..") RemoveTree(path + kSeparator + pEntry->d_name);
        }
    }
    rmdir(path.c_str());
}

bool PathExists(const char* path) { return access(path, F_OK) == 0; }

bool IsSameFile(const char* first, const char* second) {
    struct stat a, b;
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::FILE* CreateNewStream(const char* path) {
    const int descriptor = st_CreateExclusively(path);
    if (descriptor < 0) return nullptr;
    std::FILE* pStream = fdopen(descriptor, "w+b");
    if (!pStream) {
        close(descriptor);
        unlink(path);
    }
    return pStream;
}

void SeekStream(std::FILE* pStream, std::int64_t offset, Origin origin) {
    fseeko(pStream, offset, static_cast<int>(origin));
}

std::uint64_t GetStreamPosition(std::FILE* pStream) { return static_cast<std::uint64_t>(ftello(pStream)); }

OzuFileHandle CreateScratchFile(const char* path) {
    unlink(path);
    const int descriptor = st_CreateExclusively(path);
    // Without a name the file lasts as long as its descriptors do, even if the process is killed.
    if (descriptor >= 0) unlink(path);
    return static_cast<OzuFileHandle>(descriptor);
}

void ReleaseHandle(OzuFileHandle handle) { close(st_Descriptor(handle)); }

std::optional<std::uint64_t> ReadSome(OzuFileHandle file, void* pBuffer, std::uint64_t count) {
    return st_Transfer(read, file, pBuffer, count);
}

std::optional<std::uint64_t> WriteSome(OzuFileHandle file, const void* pBuffer, std::uint64_t count) {
    return st_Transfer(write, file, pBuffer, count);
}

std::uint64_t SeekFile(OzuFileHandle file, std::int64_t offset, Origin origin) {
    return static_cast<std::uint64_t>(lseek(st_Descriptor(file), offset, static_cast<int>(origin)));
}

std::uint64_t GetFileLength(OzuFileHandle file) {
    struct stat status;
    return fstat(st_Descriptor(file), &status) == 0 ? status.st_size : 0;
}

void FlushFile(OzuFileHandle file) {
    // A scratch file has no name and need never reach the disk.
    struct stat status;
    if (fstat(st_Descriptor(file), &status) == 0 && status.st_nlink > 0) fsync(st_Descriptor(file));
}

// A multiple of every page size, and what Windows uses, so that files grow alike on both.
std::uint64_t GetViewGranularity() { return 0x10000; }

OzuFileHandle CreateMapping(OzuFileHandle file, std::uint64_t size, bool readOnly) {
    const bool fits = readOnly ? size <= GetFileLength(file) : st_Reserve(file, size);
    if (!fits) return OzuFileHandle::INVALID;
    // A descriptor of its own lets the mapping outlive the file's handle.
    return static_cast<OzuFileHandle>(fcntl(st_Descriptor(file), F_DUPFD_CLOEXEC, 0));
}

void* MapView(OzuFileHandle mapping, std::uint64_t offset, std::uint64_t size, bool readOnly) {
    const int protection = readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
    void* pView = mmap(nullptr, size, protection, MAP_SHARED, st_Descriptor(mapping), static_cast<off_t>(offset));
    return pView == MAP_FAILED ? nullptr : pView;
}

void UnmapView(void* pView, std::uint64_t size) { munmap(pView, size); }

namespace {

/// Where a copy with a view goes on when the system finds a page of the view without file behind it; null while this
/// thread copies nothing.
thread_local sigjmp_buf* volatile t_pCutView = nullptr;
struct sigaction g_zFormerBusHandler;

void st_OnBusError(int nSignal, siginfo_t* pInfo, void* pContext) {
    if (sigjmp_buf* pCutView = t_pCutView) siglongjmp(*pCutView, 1);
    // Not a copy of ours: as before we came.
    const struct sigaction& zFormer = g_zFormerBusHandler;
    if (zFormer.sa_flags & SA_SIGINFO) {
        if (zFormer.sa_sigaction) zFormer.sa_sigaction(nSignal, pInfo, pContext);
    } else if (zFormer.sa_handler == SIG_DFL) {
        signal(nSignal, SIG_DFL);
        raise(nSignal);
    } else if (zFormer.sa_handler != SIG_IGN) {
        zFormer.sa_handler(nSignal);
    }
}

bool st_InstallBusHandler() {
    struct sigaction zHandler {};
    zHandler.sa_sigaction = st_OnBusError;
    // Not blocked while it runs, since it leaves by a jump that restores no signal mask.
    zHandler.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&zHandler.sa_mask);
    return sigaction(SIGBUS, &zHandler, &g_zFormerBusHandler) == 0;
}

}  // namespace

bool CopyWithView(void* pTarget, const void* pSource, std::size_t count) {
    static const bool bGuarded = st_InstallBusHandler();
    if (!bGuarded) {
        std::memcpy(pTarget, pSource, count);
        return true;
    }
    sigjmp_buf zCutView;
    if (sigsetjmp(zCutView, 0) != 0) {
        t_pCutView = nullptr;
        return false;
    }
    // The fences keep the copy between the two stores, which the handler reads.
    t_pCutView = &zCutView;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(pTarget, pSource, count);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_pCutView = nullptr;
    return true;
}

}  // namespace ozn::platform
