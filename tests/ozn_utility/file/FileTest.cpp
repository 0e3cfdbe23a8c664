/*
 * Checks the file classes against a plain string that serves as the model of their content.
 * ExpectBehavesLike drives a file and the model through the same random steps and compares results
 * and positions, and most classes are put through it first. The remaining tests cover what random
 * steps don't reach: failed allocations, full disks, short reads, detached handles, data held back
 * in buffers and the edges of a window. Helper classes override allocation or reading to provoke
 * such cases.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

#ifndef _WIN32
#include <unistd.h>

#include <thread>
#endif

#include "ozn/utility/file/OzuBufferFile.h"
#include "ozn/utility/file/OzuEndianControl.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "ozn/utility/file/OzuNullFile.h"
#include "ozn/utility/file/OzuPartialFile.h"
#include "ozn/utility/file/OzuStdioFile.h"
#include "ozn/utility/file/OzuWinFile.h"
#include "support/ErrorLog.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

using ::testing::ElementsAre;

// Lies outside the three origins that the random seeks use, 0 to 2.
constexpr auto kUnknownOrigin = static_cast<OzuFile::SeekPosition>(7);

// Bit flags, tested with & to decide which directions a run may use.
enum Transfers { kReads = 1, kWrites = 2, kBoth = kReads | kWrites };

/// Makes random transfers, seeks and flushes on the file and on `model`, which starts as its content.
void ExpectBehavesLike(OzuFile& file, std::string& model, Transfers transfers = kBoth) {
    // The fixed seed makes a failure come back at the same step.
    std::mt19937 random(1);
    std::size_t position = 0;
    for (int step = 0; step < 1500; ++step) {
        // Every tenth step may move up to 2999 bytes and the others at most 19, so transfers both
        // within and across block or buffer limits occur.
        const std::size_t count = random() % (step % 10 == 0 ? 3000 : 20);
        const unsigned action = random() % 6;
        // When writes are switched off or count is 0, this falls through and the step becomes a
        // read if reads are allowed. With reads off, actions 2 and 3 end up in the flush and
        // length branches.
        if (action < 2 && (transfers & kWrites) && count > 0) {
            const std::string bytes = RandomBytes(random, count);
            WriteBytes(file, bytes);
            // Writing past the end fills the gap in the model with zero bytes, so the file has to
            // do the same.
            model.resize(std::max(model.size(), position + count));
            model.replace(position, count, bytes);
            position += count;
        } else if (action < 4 && (transfers & kReads)) {
            // substr throws when it starts past the end, hence the min; a read from there yields
            // nothing.
            const std::string expected = model.substr(std::min(position, model.size()), count);
            ASSERT_EQ(ReadBytes(file, count), expected) << "step " << step;
            position += expected.size();
        } else if (action == 4) {
            const auto from = static_cast<OzuFile::SeekPosition>(random() % 3);
            const std::array<std::size_t, 3> origins{0, position, model.size()};
            // One seek in four lands 0 to 8 bytes past the end, so that a later write leaves a
            // gap.
            position = random() % 4 == 0 ? model.size() + random() % 9 : random() % (model.size() + 1);
            // The unsigned difference may wrap and the cast makes it negative again: position 3
            // from the end of 10 bytes gives -7.
            ASSERT_EQ(file.Seek(static_cast<std::int64_t>(position - origins[from]), from), position);
        } else if (step % 2 == 0) {
            file.Flush();
        } else if (position <= model.size()) {
            ASSERT_EQ(file.GetLength(), model.size());
        }
        ASSERT_EQ(file.GetPosition(), position) << "step " << step;
    }
}

// The file must be empty at the start, as the model is.
void ExpectReadsAndWrites(OzuFile& file) {
    std::string model;
    ExpectBehavesLike(file, model);
    EXPECT_EQ(ContentOf(file), model);
}

TEST(MemFile, BehavesLikeAByteVector) {
    for (const std::size_t blockSize : {1, 4, 1024}) {
        // A gap in the lent block that is not zeroed would show up as 0xCD. The vector is declared
        // before the file and so outlives it.
        std::vector<unsigned char> lent(blockSize, 0xCD);
        for (unsigned char* firstBlock : {lent.data(), static_cast<unsigned char*>(nullptr)}) {
            OzuMemFile file(blockSize, firstBlock);
            ExpectReadsAndWrites(file);
            OzuMemFile copy;
            file.WriteContentTo(copy);
            EXPECT_EQ(ContentOf(copy), ContentOf(file));
        }
    }
}

class RationedMemFile : public OzuMemFile {
public:
    using OzuMemFile::OzuMemFile;
    // Closing here still reaches the Free below. Once the base destructor runs, virtual calls no
    // longer get to this class and the blocks would not be counted down.
    ~RationedMemFile() override { Close(); }

    int blocks = 0;
    int maxBlocks = 100;

private:
    unsigned char* Alloc(std::uint64_t size) override {
        // Null plays the part of exhausted memory.
        if (blocks == maxBlocks) return nullptr;
        ++blocks;
        return OzuMemFile::Alloc(size);
    }
    void Free(unsigned char* block) override {
        --blocks;
        OzuMemFile::Free(block);
    }
};

TEST(MemFile, AllocatesJustTheBlocksItNeedsOrNone) {
    unsigned char lent[4];
    RationedMemFile file(4, lent);
    // These four bytes just fill the lent block, so nothing is allocated.
    WriteBytes(file, "abcd");
    EXPECT_EQ(file.blocks, 0);
    WriteBytes(file, "efghijkl");
    EXPECT_EQ(file.blocks, 2);

    // Nine more bytes make 21, which takes the lent block and five others. Two exist and two more
    // are allowed, so the third request fails, and the two just obtained must be given back.
    file.maxBlocks = 4;
    EXPECT_THROW(WriteBytes(file, "123456789"), OzuMemoryException);
    EXPECT_EQ(file.blocks, 2);
    // The position is still 12 after the failed write, so this byte follows "l" directly.
    WriteBytes(file, "m");
    EXPECT_EQ(ContentOf(file), "abcdefghijklm");

    file.Close();
    EXPECT_EQ(file.blocks, 0);
    EXPECT_EQ(ContentOf(file), "");
    EXPECT_THROW(WriteBytes(file, "x"), OzuMemoryException);
}

TEST(MemFile, RefusesWritesAtImpossiblePositions) {
    BytesFile file("abc");
    EXPECT_EQ(file.Seek(1, kUnknownOrigin), ~std::uint64_t{0});
    EXPECT_EQ(file.GetPosition(), 0u);
    // As an unsigned position, -2 plus four bytes wraps round to 2, which a check of the sum alone
    // would let pass. The other two don't wrap but are far too large.
    for (const std::int64_t position : {std::int64_t{-2}, std::int64_t{-100}, std::int64_t{1} << 41}) {
        file.Seek(position, OzuFile::FROM_BEGIN);
        EXPECT_THROW(WriteBytes(file, "wxyz"), OzuMemoryException);
    }
    EXPECT_EQ(ContentOf(file), "abc");
}

TEST(CopyFile, CopiesFromPositionToPosition) {
    const std::string tail(2500, 't');
    BytesFile source("head" + tail), destination("12345");
    // The copy starts after "head" and lands on "345", so what lies before either position stays
    // out of it.
    source.Seek(4, OzuFile::FROM_BEGIN);
    destination.Seek(2, OzuFile::FROM_BEGIN);
    OzaCopyFile(&source, &destination);
    EXPECT_EQ(ContentOf(destination), "12" + tail);

    OzuNullFile nothing;
    OzaCopyFile(&destination, &nothing);
    OzaCopyFile(&nothing, &destination);
    EXPECT_EQ(FailureOf([&] { OzaCopyFile(nullptr, &nothing); }), "pzSource != NULL");
    EXPECT_EQ(FailureOf([&] { OzaCopyFile(&nothing, nullptr); }), "pzDestination != NULL");
}

TEST(EndianControl, OrdersUnalignedBytes) {
    const OzuEndianControl order;
    // Starting at the second byte leaves storage[0] as a witness that nothing is written before p.
    unsigned char storage[9] = {};
    unsigned char* p = storage + 1;
    // 258 is 0x0102, stored as 01 02; read from the other end that is 0x0201, or 513.
    order.SetShortAsBigEndian(p, 258);
    EXPECT_EQ(order.GetShortAsLittleEndian(p), 513);
    order.SetLongAsLittleEndian(p, 0x01020304);
    EXPECT_EQ(order.GetLongAsBigEndian(p), 0x04030201);
    // -2.5 is -1.25 times 2, in IEEE form C0 04 followed by six zero bytes.
    order.SetDoubleAsBigEndian(p, -2.5);
    EXPECT_THAT(storage, ElementsAre(0, 0xC0, 0x04, 0, 0, 0, 0, 0, 0));
    // Source and destination are the same, so the swap must work in place.
    order.SwapByte8(p, p);
    EXPECT_EQ(order.GetDoubleAsLittleEndian(p), -2.5);
}

TEST(StdioFile, BehavesLikeAByteVector) {
    const ScratchFolder folder;
    OzuStdioFile file(folder.Path("a").c_str(), "w+b");
    ExpectReadsAndWrites(file);
}

TEST(StdioFile, OpensClosesAndHandsOverItsStream) {
    const ScratchFolder folder;
    const std::string path = folder.Path("a");
    OzuStdioFile file;
    // Open reports a missing file by returning false, whereas the constructor throws.
    EXPECT_FALSE(file.Open(path.c_str(), "rb"));
    try {
        OzuStdioFile missing(path.c_str(), "rb");
        ADD_FAILURE();
    } catch (const OzuFileException& e) {
        EXPECT_EQ(e.GetCause(), OzuFileException::generic);
        EXPECT_EQ(e.GetFileName(), path);
    }

    ASSERT_TRUE(file.Open(path.c_str(), "wb"));
    EXPECT_EQ(file.GetFilePath(), path);
    WriteBytes(file, "ab");
    // A refused seek returns the position it left unchanged, here 2 after "ab".
    EXPECT_EQ(file.Seek(-5, OzuFile::FROM_BEGIN), 2u);
    // The stream is open for writing only, so reading it fails.
    EXPECT_THROW(ReadBytes(file, 1), OzuFileException) << "an error is not the end of the file";
    {
        const ErrorLog log;
        EXPECT_THROW(file.Seek(0, kUnknownOrigin), OzuRuntimeError);
        EXPECT_EQ(log.Message(), "unknown nFrom value.");
        EXPECT_THAT(log.Names(),
                    ElementsAre("OzuRuntimeError", "OzuStdioFile::HandleException", "OzuStdioFile::OnSeek"));
    }
    // The heir goes on at the same position, which is why "c" follows "ab". It has to be closed
    // before the file is read back, since the bytes may still wait in the stream.
    OzuStdioFile heir(file.DetachFile(), nullptr);
    WriteBytes(heir, "c");
    heir.Close();
    EXPECT_EQ(folder.Read("a"), "abc");

    EXPECT_EQ(file.GetFilePath(), "");
    EXPECT_EQ(FailureOf([&] { file.DetachFile(); }), "m_pFile");
    EXPECT_EQ(FailureOf([&] { ReadBytes(file, 1); }), "m_pFile");
    EXPECT_EQ(FailureOf([&] { WriteBytes(file, "x"); }), "m_pFile");
    EXPECT_EQ(FailureOf([&] { file.GetLength(); }), "m_pFile");
    EXPECT_EQ(FailureOf([&] { file.GetPosition(); }), "m_pFile");
    EXPECT_EQ(FailureOf([&] { file.Flush(); }), "m_pFile");
}

#ifndef _WIN32
TEST(StdioFile, ReportsAFullDisk) {
    // On Linux this device accepts being opened and fails every write for lack of space.
    OzuStdioFile file("/dev/full", "wb");
    // One byte stays in the stream's buffer, so the write succeeds and the error surfaces in the
    // call after it.
    WriteBytes(file, "x");
    EXPECT_THROW(file.Flush(), OzuFileException);
    WriteBytes(file, "x");
    EXPECT_THROW(file.Seek(0, OzuFile::FROM_BEGIN), OzuFileException);
    EXPECT_THROW(WriteBytes(file, std::string(100'000, 'x')), OzuFileException);
    WriteBytes(file, "x");
    // Close reports the lost byte and still lets go of the stream, so the object can be opened
    // again.
    EXPECT_THROW(file.Close(), OzuFileException);
    EXPECT_FALSE(file.IsOpened());

    ASSERT_TRUE(file.Open("/dev/full", "wb"));
    WriteBytes(file, "lost in the destructor, which must not throw");
}

TEST(StdioFile, ReportsAFullDiskAsAFileErrorOnEveryPath) {
    // Small writes wait in the stream's buffer and fail where it is written out; large ones fail at once.
    const std::string small = "x", large(100'000, 'x');
    const struct {
        const char* path;
        std::function<void(OzuFile&)> fail;
    } paths[] = {
        {"flush",
         [&](OzuFile& file) {
             WriteBytes(file, small);
             file.Flush();
         }},
        {"seek",
         [&](OzuFile& file) {
             WriteBytes(file, small);
             file.Seek(0, OzuFile::FROM_BEGIN);
         }},
        {"close",
         [&](OzuFile& file) {
             WriteBytes(file, small);
             static_cast<OzuStdioFile&>(file).Close();
         }},
        {"large block", [&](OzuFile& file) { WriteBytes(file, large); }},
        {"large block through a buffer",
         [&](OzuFile& file) {
             // The buffer is destroyed while the exception is on its way, so its destructor must
             // not throw another.
             OzuBufferFile buffer(&file, 4096);
             WriteBytes(buffer, large);
         }},
        {"buffer's flush",
         [&](OzuFile& file) {
             OzuBufferFile buffer(&file, 4096);
             WriteBytes(buffer, small);
             // Two buffers lie between the byte and the device: this call empties the first, and
             // the stream's own still has to be flushed.
             buffer.Flush();
             file.Flush();
         }},
    };
    for (const auto& path : paths) {
        // A file for each path, so an error left in one stream can't pass for that of the next.
        OzuStdioFile file("/dev/full", "wb");
        try {
            path.fail(file);
            ADD_FAILURE() << path.path << " did not fail";
        } catch (const OzuFileException& e) {
            EXPECT_EQ(e.GetCause(), OzuFileException::generic) << path.path;
            EXPECT_EQ(e.GetFileName(), "/dev/full") << path.path;
        } catch (const OzuException&) {
            ADD_FAILURE() << path.path << " failed with another kind of exception";
        }
    }
}
#endif

TEST(WinFile, BehavesLikeAByteVector) {
    const ScratchFolder folder;
    OzuWinFile file(folder.Path("a").c_str());
    ExpectReadsAndWrites(file);
}

TEST(WinFile, IsAScratchFile) {
    const ScratchFolder folder;
    const std::string path = folder.Write("a", "old");
    OzuWinFile file(path.c_str());
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetFilePath(), path);
    EXPECT_EQ(FailureOf([&] { file.Seek(0, kUnknownOrigin); }), "unknown nFrom value.");
    WriteBytes(file, "new");

    // The heir is given no path, yet closing it empties the folder: the removal goes with the
    // handle.
    OzuWinFile heir(file.DetachFile(), nullptr);
    EXPECT_EQ(file.GetFilePath(), "");
    EXPECT_EQ(FailureOf([&] { file.DetachFile(); }), "m_hFile != INVALID_HANDLE_VALUE");
    EXPECT_EQ(FailureOf([&] { ReadBytes(file, 1); }), "iRet != 0");
    EXPECT_EQ(ContentOf(heir), "new");
    heir.Close();
    EXPECT_TRUE(folder.IsEmpty());
    EXPECT_THROW(OzuWinFile(folder.Path("missing/a").c_str()), OzuFileException);
}

#ifndef _WIN32
TEST(WinFile, ReadsOnWhenTheSystemDeliversLessThanAsked) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::mt19937 random(1);
    const std::string bytes = RandomBytes(random, 300'000);
    // A pipe hands over at most what its buffer holds, far less than one read asks for here.
    std::thread writer([&] {
        // The reader sees the end of the data only when this end of the pipe is closed, which
        // happens as sink goes out of scope.
        OzuWinFile sink(static_cast<OzuFileHandle>(ends[1]), nullptr);
        for (std::size_t at = 0; at < bytes.size(); at += 70'000) WriteBytes(sink, bytes.substr(at, 70'000));
    });
    OzuWinFile source(static_cast<OzuFileHandle>(ends[0]), nullptr);
    // Asking for one byte more than is sent makes the read go on until the pipe ends.
    const std::string received = ReadBytes(source, bytes.size() + 1);
    // Drains what a short read may have left. Otherwise the writer could stay blocked on a full
    // pipe and join would never return.
    while (!ReadBytes(source, bytes.size()).empty()) {
    }
    writer.join();
    EXPECT_TRUE(received == bytes) << received.size() << " bytes";
}
#endif

TEST(BufferFile, BehavesLikeAByteVectorInOneDirection) {
    for (const int bufferSize : {1, 8, 1000}) {
        std::string model;
        OzuMemFile base;
        {
            // The inner scope matters: destroying the writer moves its last bytes to the base
            // before the comparison.
            OzuBufferFile writer(&base, bufferSize);
            ExpectBehavesLike(writer, model, kWrites);
            EXPECT_EQ(FailureOf([&] { ReadBytes(writer, 1); }), "IsLoading()");
        }
        EXPECT_EQ(ContentOf(base), model);

        base.Seek(0, OzuFile::FROM_BEGIN);
        OzuBufferFile reader(&base, bufferSize);
        ExpectBehavesLike(reader, model, kReads);
        EXPECT_EQ(FailureOf([&] { WriteBytes(reader, "x"); }), "IsStoring()");
    }
}

TEST(BufferFile, MovesWholeBuffersAndHoldsBackTheRest) {
    OzuMemFile base;
    OzuBufferFile writer(&base, 8);
    WriteBytes(writer, "abc");
    // That makes 23 bytes: two full buffers, 16 bytes, go to the base and 7 are held back.
    WriteBytes(writer, std::string(20, 'x'));
    EXPECT_EQ(base.GetLength(), 16u);
    writer.GetDirectBuffer(true, 0, 1);
    EXPECT_EQ(base.GetLength(), 23u) << "a direct buffer must show the pending bytes";

    base.Seek(0, OzuFile::FROM_BEGIN);
    {
        OzuBufferFile reader(&base, 8);
        // Fetches a whole buffer of 8 from the base, of which 3 bytes stay unread; the destructor
        // moves the base back by those 3.
        ReadBytes(reader, 5);
        EXPECT_EQ(base.GetPosition(), 8u);
    }
    EXPECT_EQ(base.GetPosition(), 5u) << "what was read ahead is given back";
}

TEST(BufferFile, ReadsOnWhileItsBaseTrickles) {
    struct TricklingFile : BytesFile {
        using BytesFile::BytesFile;
        // Delivers one byte per call whatever is asked for, so a short read must not be taken for
        // the end.
        std::uint64_t OnRead(void* buffer, std::uint64_t) override { return BytesFile::OnRead(buffer, 1); }
    } base("abcdefghijklm");
    OzuBufferFile reader(&base, 4);
    EXPECT_EQ(ReadBytes(reader, 11), "abcdefghijk");
    EXPECT_EQ(ReadBytes(reader, 11), "lm");
}

TEST(BufferFile, SurvivesBadSizesAndAFailingLastWrite) {
    FailingFile base;
    // Construction accepts these sizes; only the transfers refuse them.
    for (const int size : {0, -1}) {
        OzuBufferFile file(&base, size);
        EXPECT_THROW(WriteBytes(file, "x"), OzuRuntimeError);
        EXPECT_THROW(ReadBytes(file, 1), OzuRuntimeError);
    }
    base.FailAtWrite(1);
    {
        OzuBufferFile file(&base, 8);
        // The byte is still in the buffer here, so the base fails inside the destructor, which
        // must keep the exception to itself.
        WriteBytes(file, "x");
    }
    EXPECT_TRUE(base.HasFailed());
}

TEST(PartialFile, UnlimitedWindowBehavesLikeAByteVector) {
    BytesFile base("before");
    base.Seek(0, OzuFile::FROM_END);
    // Starts behind the 6 bytes of "before" with nothing in it and grows with what is written.
    OzuPartialFile window(OzuPartialFile::MODE_READ_WRITE, &base, 6, 6, OzuPartialFile::UNLIMITED_END);
    ExpectReadsAndWrites(window);
    EXPECT_EQ(ContentOf(base), "before" + ContentOf(window));
}

TEST(PartialFile, NeverReachesOutsideItsWindow) {
    BytesFile base("<<<abcde>>>");
    OzuPartialFile window(OzuPartialFile::MODE_READ_WRITE, &base, 3, 8, 8);
    // With an unknown origin the offset is used as it stands, leaving "de" to read.
    EXPECT_EQ(window.Seek(3, kUnknownOrigin), 3u);
    EXPECT_EQ(ReadBytes(window, 9), "de");
    // At 4 only one of the two bytes would fit, and the write is refused as a whole: "e" is still
    // there and the position has not moved. The negative positions lie before the window, where
    // the base does have bytes.
    for (const std::int64_t position : {4, 6, -1, -4}) {
        window.Seek(position, OzuFile::FROM_BEGIN);
        EXPECT_EQ(FailureOf([&] { WriteBytes(window, "XY"); }), "Some data cannot be written.");
        EXPECT_EQ(ReadBytes(window, 9), position == 4 ? "e" : "");
    }
    // Two before the window's end is offset 6 in the base, so "de" is replaced and ">>>" stays.
    window.Seek(-2, OzuFile::FROM_END);
    WriteBytes(window, "XY");
    EXPECT_EQ(ContentOf(base), "<<<abcXY>>>");

    OzuPartialFile reader(&base, 3, 8), writer(OzuPartialFile::MODE_WRITE, &base, 3, 8, 8);
    // Even an empty write is refused, so the mode counts before the size does.
    EXPECT_EQ(FailureOf([&] { WriteBytes(reader, ""); }), "IsWritable()");
    EXPECT_EQ(FailureOf([&] { ReadBytes(writer, 1); }), "IsReadable()");
}

}  // namespace
}  // namespace ozn::test
