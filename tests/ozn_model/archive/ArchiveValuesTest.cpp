/*
 * Pins down the bytes an archive writes and how it fails. Values go through StoreBare and are
 * compared with bytes spelled out by hand or by Bytes, and LoadBare reads such bytes back, in
 * plain and in compressed form. RunScript replays one seeded sequence in both directions, so
 * blocks and trials nest at random yet loading expects just what storing wrote. Later tests feed
 * in false counts, and two classes derived from OzuMemFile misbehave on a seek or a write, to show
 * where a block's count ends up and what Close reports.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "ozn/model/archive/OzaTransform.h"
#include "ozn/utility/file/OzuNullFile.h"
#include "ozn/utility/math/ECoord3.h"
#include "ozn/utility/math/EMatrix4.h"
#include "support/ArchiveBytes.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using Cause = OzmArchiveException;
using testing::ElementsAre;

// Satisfied when the insertion compiles, so the assertion below turns a missing or an unwanted
// overload into a compile error.
template <class T>
concept Storable = requires(OzmArchive& ar, T value) {
    ar << value;
};
enum Plain { kPlain };
// A pointer converts to bool and an unscoped enum to an integer without a cast, so an archive that
// took values by conversion would accept both and store the wrong thing.
static_assert(Storable<std::uint16_t> && !Storable<const char*> && !Storable<Plain> && !Storable<long double>);

// Loading starts from the expected bytes, not from the stored ones, so writer and reader are each
// held to the form by themselves. Callers name T where the literal would deduce another type, such
// as a character array for "".
template <class T>
void ExpectForm(const T& value, const ByteVector& plain, const ByteVector& compressed) {
    for (const bool compress : {false, true}) {
        const ByteVector& bytes = compress ? compressed : plain;
        EXPECT_EQ(StoreBare([&](OzmArchive& ar) { ar << value; }, compress), bytes);
        LoadBare(
            bytes, [&](OzmArchive& ar) { EXPECT_EQ(ar.ReadValue<T>(), value); }, compress);
    }
}

TEST(ArchiveValues, HaveTheirFixedForms) {
    // Compressed, an integer below 255 shrinks to one byte. From 255 on, a marker byte 255 comes
    // first and the full width follows, so 255 takes five bytes instead of four.
    ExpectForm<std::int32_t>(254, {254, 0, 0, 0}, {254});
    ExpectForm<std::int32_t>(255, {255, 0, 0, 0}, {255, 255, 0, 0, 0});
    // The comparison with 255 is unsigned: -1 is the largest pattern, not a small number, and gets
    // the marker plus its four bytes.
    ExpectForm<std::int32_t>(-1, ByteVector(4, 255), ByteVector(5, 255));
    ExpectForm<std::int16_t>(-256, {0, 255}, {255, 0, 255});
    ExpectForm<std::int64_t>(-1, ByteVector(8, 255), ByteVector(9, 255));
    ExpectForm<std::uint64_t>(200, {200, 0, 0, 0, 0, 0, 0, 0}, {200});
    // A one-byte value has no marker even at 255, and bool, float and double look the same in both
    // modes.
    ExpectForm<std::uint8_t>(255, {255}, {255});
    ExpectForm(true, {1}, {1});
    ExpectForm(1.0f, {0, 0, 0x80, 0x3F}, {0, 0, 0x80, 0x3F});
    ExpectForm(0.0, ByteVector(8), ByteVector(8));
    ExpectForm<std::string>("", {0, 0, 0, 0}, {255, 0});
    // "$Colo" is one letter short of a known prefix, so the compressed form starts with 255 for
    // "no prefix", then the length 5 and the letters.
    ExpectForm<std::string>("$Colo", Bytes().String("$Colo").Get(), {255, 5, '$', 'C', 'o', 'l', 'o'});
    // Each known prefix is replaced by its position in this list: "$ColorX" becomes 1, the
    // remaining length 1, and 'X'. Reordering the list would change the stored form.
    std::uint8_t index = 0;
    for (const std::string prefix : {"$RYL2Data", "$Color", "$Display", "$LineType", "$Pick", "$Layer", "$Symbol",
                                     "$CoincTol", "$MinCurveLen", "$LineWidth"}) {
        ExpectForm(prefix + "X", Bytes().String(prefix + "X").Get(), {index++, 1, 'X'});
    }
    ExpectForm<std::vector<std::int64_t>>({3}, Bytes().I32(1).I64(3).Get(), {1, 3});

    // Input that differs from what storing gives: a bool of 7 counts as true, and prefix number
    // 10, one past the ten known ones (0 to 9), adds no text, which leaves "X".
    LoadBare(
        {7, 10, 1, 'X'},
        [](OzmArchive& ar) {
            EXPECT_TRUE(ar.ReadValue<bool>());
            EXPECT_EQ(ar.ReadValue<std::string>(), "X");
        },
        true);
}

TEST(ArchiveValues, CarryTextAsUtf8AndMathRecordsAsDoubles) {
    double elements[4][4] = {{0, 0, 0, 5}};
    Bytes expected;
    // The two list forms differ: a std::vector has a 32-bit count, while OzaWriteIntptrVector uses
    // 64 bits for the count and for each index.
    expected.String("\xC3\xA9").Xyz(1, 2, 3).I32(1).Xyz(4, 5, 6).I64(1).I64(-7);
    // The matrix goes row by row, so elements[0][3] is the fourth double.
    for (int i = 0; i < 16; ++i) expected.F64(i == 3 ? 5 : 0);

    EXPECT_EQ(StoreBare([&](OzmArchive& ar) {
                  ar << OzuString("\xC3\xA9", OZU_CHARSET_UTF8) << ECoord3(1, 2, 3) << std::vector<_qh_vec>{{4, 5, 6}};
                  OzaWriteIntptrVector(ar, {-7}) << EMatrix4(elements);
              }),
              expected.Get());

    LoadBare(expected.Get(), [&](OzmArchive& ar) {
        const auto text = ar.ReadValue<OzuString>();
        EXPECT_EQ(text.GetCharSet(), OZU_CHARSET_UTF8);
        EXPECT_EQ(text.GetUTF8String(), "\xC3\xA9");
        EXPECT_EQ(ar.ReadValue<EVector3>().z(), 3);
        EXPECT_EQ(ar.ReadValue<std::vector<_qh_vec>>().at(0).y, 5);
        // Two old entries show that reading replaces the contents instead of appending to them.
        std::vector<std::intptr_t> indices{1, 2};
        OzaReadIntptrVector(ar, indices).ReadValue<EMatrix4>().GetElements(elements);
        EXPECT_THAT(indices, ElementsAre(-7));
        EXPECT_THAT(elements[0], ElementsAre(0, 0, 0, 5));
    });
}

/// A seeded sequence of values, raw runs, blocks and trials. Storing, it spells out the expected bytes as well.
/// Loading, it checks what it reads, and leaves the tails of some blocks unread.
void RunScript(OzmArchive& ar, std::uint64_t seed, int depth, Bytes& expected) {
    // Both directions must draw from the generator in the same order, so the draws stay outside
    // the branches on direction. A nested script has its own generator seeded with number, hence
    // skipping one while loading does not shift the outer sequence.
    std::mt19937_64 random(seed);
    const auto transfer = [&]<class T>(const T& value) {
        if (ar.IsStoring()) {
            ar << value;
        } else {
            EXPECT_EQ(ar.ReadValue<T>(), value);
        }
    };
    for (int steps = depth == 0 ? 150 : random() % 6; steps > 0; --steps) {
        // The random shift spreads the numbers over all magnitudes, so short and long compressed
        // forms both occur. A shift evaluates its left operand first since C++17, which keeps the
        // two draws in order.
        const std::uint64_t number = random() >> random() % 64;
        const std::string text(number % (random() % 30 == 0 ? 9000 : 100), static_cast<char>('a' + number % 26));
        // Nested bytes are gathered apart, because they join expected behind a length or a count,
        // or are dropped with a trial.
        Bytes inner = expected.Inner();
        const auto runBlock = [&] {
            // While loading, a block whose number is divisible by 3 is not read at all, and its
            // end has to step over the content.
            if (ar.IsStoring() || number % 3 != 0) RunScript(ar, number, depth + 1, inner);
        };
        // From depth 3 on, just the five plain cases can be drawn, which ends the recursion.
        switch (random() % (depth < 3 ? 9 : 5)) {
            case 0:
                transfer(static_cast<std::uint16_t>(number));
                expected.U16(number);
                break;
            case 1:
                transfer(static_cast<std::int32_t>(number));
                expected.I32(number);
                break;
            case 2:
                transfer(number);
                expected.I64(number);
                break;
            case 3:
                transfer(text);
                expected.String(text);
                break;
            case 4:
                // A flush in mid-sequence, storing or loading, must neither add, lose nor skip a
                // byte.
                ar.Flush();
                transfer(number / 3.0);
                expected.F64(number / 3.0);
                break;
            case 5: {
                const OzmArchiveSizeBlock block(ar);
                runBlock();
                expected.Block(inner);
                break;
            }
            case 6: {
                const OzmArchiveSizeBlock64 block(ar);
                runBlock();
                expected.Block64(inner);
                break;
            }
            case 7:
                if (ar.IsStoring()) {
                    // The count is returned after the items are written but stands before them in
                    // the file. Loading therefore reads it first, as a plain value.
                    ar.WriteCounted<std::uint64_t>([&] {
                        RunScript(ar, number, depth + 1, inner);
                        return number;
                    });
                } else {
                    transfer(number);
                    RunScript(ar, number, depth + 1, inner);
                }
                expected.I64(number).Raw(inner);
                break;
            default: {
                // One trial in four, on average, is left uncommitted. Its script has been written
                // by then, yet expected gets nothing, so the trial's end must discard those bytes.
                const bool commit = number % 4 != 0;
                OzmArchive::TrialSerializationHelper trial(ar);
                if (ar.IsStoring()) RunScript(ar, number, depth + 1, inner);
                if (!commit) break;
                // Text written between StopTrial and CommitToArchive lands ahead of the trial's
                // own bytes. That is why loading reads text first and runs the nested script after
                // it.
                trial.StopTrial();
                transfer(text);
                trial.CommitToArchive();
                if (ar.IsLoading()) RunScript(ar, number, depth + 1, inner);
                expected.String(text).Raw(inner);
            }
        }
    }
}

TEST(ArchiveValues, RandomBlocksAndTrialsGiveTheSameBytesAtEveryBufferSize) {
    for (const bool compress : {false, true}) {
        // A buffer of 8 bytes is filled by a single double, and 13 is no multiple of 2, 4 or 8, so
        // values straddle its edge.
        for (const int bufferSize : {8, 13, 4096}) {
            Bytes expected(compress), unused;
            const auto bytes = StoreBare([&](OzmArchive& ar) { RunScript(ar, 1, 0, expected); }, compress, bufferSize);
            ASSERT_TRUE(bytes == expected.Get());
            LoadBare(
                bytes,
                [&](OzmArchive& ar) {
                    RunScript(ar, 1, 0, unused);
                    // The position must reach the end although some block content was left unread.
                    EXPECT_EQ(ar.GetLoadingPositionInFile(), bytes.size());
                },
                compress, bufferSize);
        }
    }
}

TEST(ArchiveValues, LongRunsComeBackWhole) {
    std::vector<std::array<float, 3>> points(20000), loaded(1);
    // One coordinate per point is set, at a place that moves with i, so a shift by a single float
    // would show.
    for (std::size_t i = 0; i < points.size(); ++i) points[i][i % 3] = static_cast<float>(i);
    const std::string text(200000, 'x');
    const auto bytes = StoreBare(
        [&](OzmArchive& ar) {
            ar.WriteArray<float>(points.data(), points.size());
            ar << text;
        },
        true);
    LoadBare(
        bytes,
        [&](OzmArchive& ar) {
            ar.ReadArray<float>(loaded, points.size());
            EXPECT_TRUE(ar.ReadValue<std::string>() == text);
        },
        true);
    EXPECT_TRUE(loaded == points);
    // The vector must be sized to the exact count; growth in steps would tend to leave spare
    // capacity.
    EXPECT_EQ(loaded.capacity(), points.size());
}

TEST(ArchiveValues, FalseCountsFailWithoutBeingAllocated) {
    const auto failure = [](const Bytes& bytes, auto read) {
        return ArchiveFailureOf([&] { LoadBare(bytes.Get(), read); });
    };
    const auto readString = [](OzmArchive& ar) { ar.ReadValue<std::string>(); };
    // The check inside runs when the read returns, which here is the count of -5: a list takes a
    // negative count as empty, whereas a string refuses it.
    const auto readPoints = [](OzmArchive& ar) { EXPECT_TRUE(ar.ReadValue<std::vector<_qh_vec>>().empty()); };
    std::vector<std::intptr_t> indices;
    EXPECT_EQ(failure(Bytes().I32(-1), readString), Cause::generic);
    EXPECT_EQ(failure(Bytes().I32(0x7FFFFFFF).Raw("abc"), readString), Cause::endOfFile);
    EXPECT_EQ(failure(Bytes().I32(0x7FFFFFFF), readPoints), Cause::endOfFile);
    EXPECT_EQ(failure(Bytes().I32(-5), readPoints), Cause::none);
    // 2^60 indices of eight bytes make 2^63 bytes, more than a signed 64-bit size can hold. The
    // failure must still be endOfFile.
    EXPECT_EQ(failure(Bytes().I64(1LL << 60), [&](OzmArchive& ar) { OzaReadIntptrVector(ar, indices); }),
              Cause::endOfFile);
    // Nothing is read inside, so the failure has to come out of the block itself, whose length of
    // -1 does not fit the one byte behind it.
    EXPECT_EQ(failure(Bytes().I64(-1).U8(0), [](OzmArchive& ar) { OzmArchiveSizeBlock64 block(ar); }),
              Cause::endOfFile);

    BytesFile source(ByteVector{1, 2, 3}), destination;
    EXPECT_EQ(ArchiveFailureOf([&] { OzmArchive::CopyFileBytes(&destination, &source, 4); }), Cause::endOfFile);
}

TEST(ArchiveBlock, ReportsAnOverrunUnlessItsCountIsZeroOrAnotherExceptionPasses) {
    // The block claims count bytes, but the body reads four. The check happens when the block
    // ends, so its destructor may throw.
    const auto overrun = [](int count, bool thenThrow) {
        LoadBare(Bytes().I32(count).I32(7).Get(), [&](OzmArchive& ar) {
            const OzmArchiveSizeBlock block(ar);
            ar.ReadValue<std::int32_t>();
            if (thenThrow) throw 1;
        });
    };
    EXPECT_EQ(FailureOf([&] { overrun(3, false); }), "nCurrentPos - m_nHeadPos <= m_nSerialSize");
    EXPECT_NO_THROW(overrun(0, false));
    // With an exception already in flight, a second one leaving the destructor would call
    // std::terminate. The int must get through, both after an overrun and when the claimed 100
    // bytes reach far past the data.
    EXPECT_THROW(overrun(3, true), int);
    EXPECT_THROW(overrun(100, true), int);
}

TEST(ArchiveBlock, ContentTooLargeForTheCountFailsTheSave) {
    // A narrow count stands in for the 2 GiB of a real block.
    const auto store = [](OzmArchive& ar, std::size_t size) {
        const OzmBasicArchiveSizeBlock<std::uint16_t> block(ar);
        ar.Write(ByteVector(size).data(), size);
    };
    OzuMemFile file;
    OzmArchive ar(&file, OzmArchive::STORE);
    // The limit is the signed maximum: 32767 bytes pass and 32768 fail, although the unsigned
    // count could hold up to 65535.
    store(ar, INT16_MAX);
    EXPECT_EQ(FailureOf([&] { store(ar, INT16_MAX + 1); }), "m_nSerialSize <= INT_MAX");
    // The archive remembers the failed block, so Close throws even though the caller has caught
    // the first error.
    EXPECT_EQ(FailureOf([&] { ar.Close(); }), "an earlier write failed");
}

/// A memory file that cannot seek, or that writes at its end wherever it was sent.
class OneWayFile : public OzuMemFile {
public:
    enum Kind { kSeeks, kCannotSeek, kAppends };
    explicit OneWayFile(Kind kind) : kind(kind) {}

    // Public and changeable, so that a test can let the file seek again once the archive is
    // closed.
    Kind kind;

private:
    std::uint64_t OnSeek(std::int64_t offset, SeekPosition from) override {
        if (kind == kCannotSeek) OzaThrowNotSupportedException();
        return OzuMemFile::OnSeek(offset, from);
    }
    void OnWrite(const void* bytes, std::uint64_t count) override {
        // Going to the end first means that a count written back at an earlier place lands behind
        // the content instead.
        if (kind == kAppends) OzuMemFile::OnSeek(0, FROM_END);
        OzuMemFile::OnWrite(bytes, count);
    }
};

TEST(ArchiveBlock, ALargeOneGoesAheadToAFileThatCanSeekWithTheSameBytes) {
    const std::string big((1 << 20) + 1, 'b');
    for (const bool compress : {false, true}) {
        // Around the big run: a block that opens just as the buffer spills, a count of items, which holds back what
        // it frames, and a trial, which can drop it.
        // Returns where the outer block stands, and how long the file is, before the outer block ends.
        const auto store = [&](OzmArchive& ar, const OzuFile& file) {
            // Inside outer, positions count from the start of its content, so the 'a' and the
            // 64-bit length are not part of them.
            ar << 'a';
            const OzmArchiveSizeBlock64 outer(ar);
            ar << big;
            {
                const OzmArchiveSizeBlock small(ar);
                ar << 'c';
            }
            {
                const OzmArchiveSizeBlock block(ar);
                ar.WriteArray<char>(big.data(), big.size());
                ar.WriteCounted<std::uint32_t>([&] {
                    ar << big;
                    return 1;
                });
                // It is declared after block and thus destroyed before it: the dropped bytes are
                // gone when the block's length is settled.
                OzmArchive::TrialSerializationHelper dropped(ar);
                ar << big;
            }
            EXPECT_EQ(ar.GetFile()->GetLength(), ar.GetStoringPositionInFile());
            return std::pair(ar.GetStoringPositionInFile(), file.GetLength());
        };
        const Bytes inner = Bytes(compress)
                                .String(big)
                                .Block(Bytes(compress).U8('c'))
                                .Block(Bytes(compress).Raw(big).I32(1).String(big));
        const ByteVector expected = Bytes(compress).U8('a').Block64(inner).Get();

        for (const auto kind : {OneWayFile::kSeeks, OneWayFile::kCannotSeek}) {
            OneWayFile file(kind);
            OzmArchive ar(&file, OzmArchive::STORE, nullptr, nullptr, OzmArchive::OZN_COMPATIBLE_MODE, {}, 4096,
                          compress);
            ar.StartToApplayCompressSetting();
            const auto [positionInside, lengthInside] = store(ar, file);
            ar.Close();
            // Seeking is allowed again before BytesOf looks at the file.
            file.kind = OneWayFile::kSeeks;
            EXPECT_TRUE(BytesOf(file) == expected) << compress << kind;
            // Outside the dropped trial the block holds three runs of big, so a length above two
            // runs shows that content reached the file before the count was known.
            EXPECT_EQ(positionInside, inner.Get().size());
            // Only a file that can seek has most of the block before the block ends.
            EXPECT_EQ(lengthInside > 2 * big.size(), kind == OneWayFile::kSeeks);
        }

        OzuNullFile nothing;
        OzmArchive discarding(&nothing, OzmArchive::STORE);
        EXPECT_NO_THROW(store(discarding, nothing));
        EXPECT_NO_THROW(discarding.Close());

        OneWayFile appending(OneWayFile::kAppends);
        OzmArchive ar(&appending, OzmArchive::STORE, nullptr, nullptr, OzmArchive::OZN_COMPATIBLE_MODE, {}, 4096,
                      compress);
        ar.StartToApplayCompressSetting();
        // The count cannot be put in its place here, so store must fail rather than leave a false
        // one, and Close must fail as well.
        EXPECT_THROW(store(ar, appending), OzmArchiveException);
        EXPECT_THROW(ar.Close(), OzuException);
    }
}

TEST(ArchiveBlock, ActsAsTheCurrentFileAndCanBeDiverted) {
    BytesFile source(ByteVector{8, 9}), aside;
    const auto bytes = StoreBare([&](OzmArchive& ar) {
        ar << 'a';
        const OzmArchiveSizeBlock block(ar);
        ar << 'b';
        ar.Flush();
        // While a block is open, GetFile returns an object that stands for the block, so bytes
        // copied into it are part of its count. The flush before it puts the buffered 'b' ahead of
        // 8 and 9.
        OzuFile* blockFile = ar.GetFile();
        OzmArchive::CopyFileBytes(blockFile, &source, 2);
        EXPECT_EQ(ar.GetStoringPositionInFile(), 3u);
        ar.SetFile(&aside);
        ar << 'c';
        // Without this flush, 'c' would still be in the buffer when the block's file returns and
        // would be counted there. The block's length is 4, for 'b', 8, 9 and 'd'.
        ar.Flush();
        ar.SetFile(blockFile);
        ar << 'd';
    });
    EXPECT_EQ(bytes, (ByteVector{'a', 4, 0, 0, 0, 'b', 8, 9, 'd'}));
    EXPECT_EQ(BytesOf(aside), ByteVector{'c'});
}

TEST(ArchiveClose, OnlyTheUnflushedBytesDependOnIt) {
    for (const bool closeOnDelete : {true, false}) {
        BytesFile file;
        {
            // The block's four-byte count is in the file even without a close; the 'x' is still
            // buffered, which makes the length 5 or 4.
            OzmArchive ar(&file, OzmArchive::STORE | (closeOnDelete ? 0u : OzmArchive::NO_CLOSE_ON_DELETE));
            { const OzmArchiveSizeBlock block(ar); }
            ar << 'x';
        }
        EXPECT_EQ(file.GetLength(), closeOnDelete ? 5u : 4u);
    }

    BytesFile file(ByteVector{1, 2, 3});
    OzmArchive ar(&file, OzmArchive::LOAD);
    ar.ReadValue<char>();
    ar.Close();
    // Close sets the file back to the byte after the last one consumed, whatever the buffer had
    // read ahead.
    EXPECT_EQ(file.GetPosition(), 1u);
    EXPECT_THROW(ar.ReadValue<char>(), OzuException);
}

// Fails one write, the one that finds the counter at 0. The counter is then negative and later
// writes succeed, so nothing but the archive's own memory of the failure can make Close report it.
class FullDisk : public OzuMemFile {
public:
    int writesBeforeFailure = 0;

private:
    void OnWrite(const void* bytes, std::uint64_t count) override {
        if (writesBeforeFailure-- == 0) OzaThrowFileException(OzuFileException::diskFull);
        OzuMemFile::OnWrite(bytes, count);
    }
};

TEST(ArchiveClose, ReportsEveryFailedWriteEvenOneThatWasSwallowed) {
    // Each round moves the failing write one further, until n exceeds the number of writes and
    // Close succeeds. The 16-byte buffer makes the 40-letter strings spill often.
    for (int n = 0;; ++n) {
        FullDisk file;
        file.writesBeforeFailure = n;
        OzmArchive ar(&file, OzmArchive::STORE, nullptr, nullptr, OzmArchive::OZN_COMPATIBLE_MODE, {}, 16);
        bool closed = false;
        try {
            for (int i = 0; i < 3; ++i) {
                ar << std::string(40, 'x');
                const OzmArchiveSizeBlock block(ar);
                ar << std::string(40, 'y');
            }
        } catch (const OzuFileException&) {
        }
        try {
            ar.Close();
            closed = true;
        } catch (const OzuException&) {
        }
        // The counter is still at 0 or above exactly when no write has failed.
        ASSERT_EQ(closed, file.writesBeforeFailure >= 0) << n;
        if (closed) break;
    }

    FullDisk file;
    // The destructor closes the archive and meets the failing write, but must not let the
    // exception out.
    EXPECT_NO_THROW(OzmArchive(&file, OzmArchive::STORE) << 'x');
}

TEST(ArchiveException, LogsItsCauseAndFileName) {
    const ErrorLog log;
    // A cause without a name keeps its number in the exception and is logged as "unknown".
    EXPECT_EQ(ArchiveFailureOf([] { OzaThrowArchiveException(Cause::CauseOfException{9}, "a.ozn"); }), 9);
    EXPECT_EQ(log.Message(), "unknown");
    EXPECT_EQ(log.Names().size(), 2u);
    EXPECT_EQ(FailureOf([] { OzaThrowArchiveException(Cause::badSchema); }), "badSchema");
}

TEST(Transform, MovesPointsButNotDirectionsAndClampsAVanishingWeight) {
    double xform[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, -2};
    double point[3] = {1, 2, 3}, direction[3] = {0, 0, 5};
    // Input and output are the same array, so the result may not overwrite a coordinate that is
    // still needed. For x: (2 * 1 + 10) / -2 = -6.
    OzaTransformCoord(1e-9, xform, point, point);
    EXPECT_THAT(point, ElementsAre(-6, -12, -18));
    // Neither the translation nor the weight of -2 counts for a direction: (0, 0, 5) scales to (0,
    // 0, 10) and is normalized to (0, 0, 1).
    OzaTransformDirection(1e-9, xform, direction, direction);
    EXPECT_THAT(direction, ElementsAre(0, 0, 1));

    xform[10] = xform[15] = 0;
    xform[14] = 40;
    const double origin[3] = {};
    // The weight is now 0. The numerators 10, 20 and 40 come back divided by 20, which equals the
    // tolerance 0.5 times the largest of them.
    OzaTransformCoord(0.5, xform, origin, point);
    EXPECT_THAT(point, ElementsAre(0.5, 1, 2));
    // With xform[10] at 0, the direction (0, 0, 1) maps to zero and cannot be normalized.
    EXPECT_EQ(FailureOf([&] { OzaTransformDirection(1e-9, xform, direction, point); }), "direction becomes 0-length");
}

}  // namespace
}  // namespace ozn::test
