#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "ozn/Export.h"
#include "ozn/utility/file/OzuFileHandle.h"

/// All that the library asks of the operating system. Implemented once in posix/ and once in windows/.
namespace ozn::platform {

// Code pages

enum class Encoding { CodePage, UTF8 };

/// Whether the system's file functions take names in the code page. If not, a name is just bytes.
#ifdef _WIN32
inline constexpr bool kFileNamesHaveCodePage = true;
#else
inline constexpr bool kFileNamesHaveCodePage = false;
#endif

// Both conversions read a zero-terminated text and return the number of units written, the zero
// included, or 0 for failure. With a capacity of 0 they only count.

/// Malformed input is replaced, not refused.
int ToWide(Encoding from, const char* text, char16_t* pOut, int capacity);

/// A unit that the code page lacks becomes "_".
int FromWide(Encoding to, const char16_t* text, char* pOut, int capacity);

/// The bytes of the code-page character at `text`: at least 1, and never reaching over the terminator.
std::size_t CharacterLength(const char* text);

inline constexpr unsigned kDefaultCodePage = 0;
inline constexpr unsigned kWesternCodePage = 1252;
inline constexpr unsigned kDoubleByteCodePage = 932;

/// Lets a test stand in one of the pages above for the process's own. False if the system lacks it.
OZN_API bool SelectCodePage(unsigned codePage);

// Folders and paths. Names are in the system's own form.

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

int GetProcessNumber();

/// Empty when the system names none.
std::string GetTemporaryFolder();

bool IsWritableFolder(const char* path);

/// Fails if the name is taken.
bool MakePrivateFolder(const char* path);

/// Removes what it can of a file, or a folder with its contents. A link is removed, never followed.
void RemoveTree(const std::string& path);

bool PathExists(const char* path);

/// Whether both paths lead to one existing file, however they are spelt.
bool IsSameFile(const char* first, const char* second);

// Streams of the C runtime

/// Has the values of OzuFile::SeekPosition.
enum class Origin { Begin = SEEK_SET, Current = SEEK_CUR, End = SEEK_END };
static_assert(SEEK_SET == 0 && SEEK_CUR == 1 && SEEK_END == 2);

/// Creates a binary file for writing and reading, private to the user. Null if the name is taken, even by a link.
std::FILE* CreateNewStream(const char* path);

void SeekStream(std::FILE* pStream, std::int64_t offset, Origin origin);

/// All ones for a stream that has no position.
std::uint64_t GetStreamPosition(std::FILE* pStream);

// Unbuffered files

/// Replaces whatever has that name by a file that is gone once its handle and mappings are released.
OzuFileHandle CreateScratchFile(const char* path);

/// For files and mappings alike.
void ReleaseHandle(OzuFileHandle handle);

// One transfer of the system, which may move fewer bytes than asked. Empty on failure.
std::optional<std::uint64_t> ReadSome(OzuFileHandle file, void* pBuffer, std::uint64_t count);
std::optional<std::uint64_t> WriteSome(OzuFileHandle file, const void* pBuffer, std::uint64_t count);

/// The new position, or all ones on failure.
std::uint64_t SeekFile(OzuFileHandle file, std::int64_t offset, Origin origin);

/// 0 on failure.
std::uint64_t GetFileLength(OzuFileHandle file);

void FlushFile(OzuFileHandle file);

// Mappings. All views of a file show the same bytes.

/// Whether ReadSome and WriteSome are sure to see those bytes too.
#ifdef __linux__
inline constexpr bool kTransfersMatchViews = true;
#else
inline constexpr bool kTransfersMatchViews = false;
#endif

/// A view begins at a multiple of this.
std::uint64_t GetViewGranularity();

/// A writable mapping extends the file to `size` and reserves the disk space; a read-only one must fit.
OzuFileHandle CreateMapping(OzuFileHandle file, std::uint64_t size, bool readOnly);

/// Null on failure.
void* MapView(OzuFileHandle mapping, std::uint64_t offset, std::uint64_t size, bool readOnly);

void UnmapView(void* pView, std::uint64_t size);

/// Copies to or from a view. False, with the target partly written, where a page of the view lies past the file's
/// present end, as after another hand has cut the file: touching it would otherwise end the process.
bool CopyWithView(void* pTarget, const void* pSource, std::size_t count);

// The system record

struct SystemVersion {
    std::int32_t major;
    std::int32_t minor;
    std::int32_t build;
};

/// The version of Windows NT; empty on other kinds of Windows. Elsewhere a fixed one, so that
/// archive headers look alike on every system.
std::optional<SystemVersion> GetSystemVersion();

}  // namespace ozn::platform
