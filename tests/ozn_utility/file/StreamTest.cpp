/*
 * Checks the adapters between the library's files and the standard streams in both directions,
 * together with the string buffer and the number formatting built on them. Expected values follow
 * from how many bytes are still buffered and where the shared read and write position stands.
 * Buffers handed to a stream-buffer file belong to it until they are detached.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <iterator>
#include <locale>
#include <typeinfo>

#include "ozn/utility/file/OzuBasicOStringStream.h"
#include "ozn/utility/file/OzuFileStreamBuf.h"
#include "ozn/utility/file/OzuStreamBufFile.h"
#include "support/ErrorLog.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

std::string Drain(std::streambuf& buffer) { return {std::istreambuf_iterator<char>(&buffer), {}}; }

TEST(FileStreamBuf, MovesBlocksOf256Bytes) {
    // The byte 0xFF equals EOF when a signed char is widened carelessly, so a buffer that mixes
    // them up would stop at the first byte.
    const std::string bytes(300, '\xFF');
    BytesFile file;
    OzuFileStreamBuf buffer(&file);
    std::iostream stream(&buffer);
    stream << bytes;
    // The first full block has been stored; the other 44 of the 300 bytes wait for the flush.
    EXPECT_EQ(file.GetLength(), 256u);
    stream.flush();
    file.Seek(0, OzuFile::FROM_BEGIN);
    EXPECT_EQ(Drain(buffer), bytes);

    // A write lands behind the block that was read ahead, and a read first stores it.
    file.Seek(0, OzuFile::FROM_BEGIN);
    stream.ignore(10).get();
    stream.put('w');
    // Reading 11 bytes fetched a block of 256, so 'w' replaces byte 256 and 300 - 257 = 43 bytes
    // remain to be read.
    EXPECT_EQ(Drain(buffer).size(), 43u);
    EXPECT_EQ(ContentOf(file).find('w'), 256u);
}

TEST(FileStreamBuf, ReportsAFailedWriteToTheStreamAndOnlyLogsItWhenDestroyed) {
    FailingFile file;
    OzuFileStreamBuf buffer(&file);
    std::ostream stream(&buffer);
    file.FailAtWrite(1);
    EXPECT_TRUE((stream << "x" << std::flush).bad());
    // Armed again for a write during the buffer's destruction. An exception leaving that
    // destructor would end the whole test program.
    file.FailAtWrite(1);
}

TEST(StreamBufFile, TransfersAndSeeksThroughTheBufferItOwns) {
    const ScratchFolder folder;
    auto* buffer = new std::filebuf;
    buffer->open(folder.Write("a", "0123456789"), std::ios::in | std::ios::out | std::ios::binary);
    buffer->pubseekpos(3);
    OzuStreamBufFile file(buffer);
    // The file takes over the buffer's position. From 3, reading two gives 5, the seek 6 and the
    // write 7; two before the end of ten bytes is 8, where only "89" is left.
    EXPECT_EQ(file.GetPosition(), 3u);
    EXPECT_EQ(ReadBytes(file, 2), "34");
    EXPECT_EQ(file.Seek(1, OzuFile::FROM_CURRENT), 6u);
    WriteBytes(file, "x");
    EXPECT_EQ(file.GetPosition(), 7u);
    EXPECT_EQ(file.Seek(-2, OzuFile::FROM_END), 8u);
    EXPECT_EQ(ReadBytes(file, 5), "89");
    file.AttachStreamBuf(file.DetachStreamBuf());
    file.Close();
    EXPECT_EQ(folder.Read("a"), "012345x789");
    EXPECT_EQ(FailureOf([&] { ReadBytes(file, 1); }), "null access");
}

TEST(StreamBufFile, FailsWithPlainExceptions) {
    struct BrokenBuffer : std::streambuf {
        int sync() override { return -1; }
    };
    OzuStreamBufFile file(new BrokenBuffer);
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(FailureOf([&] { WriteBytes(file, "x"); }), "failed to write all buffer");
    EXPECT_EQ(FailureOf([&] { file.Seek(0, OzuFile::FROM_BEGIN); }), "pubseekoff was failed.");
    EXPECT_EQ(FailureOf([&] { file.GetLength(); }), "false");
    EXPECT_EQ(FailureOf([&] { file.AttachStreamBuf(nullptr); }), "pzBuf != NULL");
    try {
        file.Close();
        ADD_FAILURE();
    } catch (const OzuException& e) {
        // The handler also accepts derived classes, so the exact type is compared separately.
        EXPECT_EQ(typeid(e), typeid(OzuException));
    }
    // The failed Close has still given up the buffer. A new one is attached so that the file's
    // destructor meets the failing sync too.
    EXPECT_EQ(file.DetachStreamBuf(), nullptr);
    file.AttachStreamBuf(new BrokenBuffer);
}

TEST(StringBuf, ReadsOnWhereItStopped) {
    OzuStringBuf buffer("\xFFz");
    EXPECT_EQ(Drain(buffer), "\xFFz");
    EXPECT_EQ(buffer.sbumpc(), EOF);
    buffer.sputn("cd", 2);
    EXPECT_EQ(Drain(buffer), "cd");
    buffer.SetString("012345");
    // SetString replaces the text but keeps the read position: four characters were consumed
    // before, so reading goes on at offset 4.
    EXPECT_EQ(Drain(buffer), "45");
}

TEST(OStringStream, AppendsNumbersInTheClassicLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale owns the facet and deletes it. The stream is built while the comma is in force
    // globally, so a stream that adopted the global locale would print "1,5".
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
    OzuBasicOStringStream stream("x=");
    stream << 1.5;
    std::locale::global(before);
    EXPECT_EQ(stream.str(), "x=1.5");
}

}  // namespace
}  // namespace ozn::test
