/*
 * Drives two kinds of sub-file container: one keeps its free records linked inside its own file,
 * the other indexes them in a second file. A Store joins a container with a parser of its bytes,
 * and Parse returns the free records it found for comparison with the expected ones. The
 * parameterized tests run on both kinds; the rest check exact offsets of one layout, or damage
 * stored bytes and expect a refusal. An open sub-file locks its container, so the helpers close
 * theirs before they return.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "ozn/utility/file/OzuWinMappedFile.h"
#include "ozn/utility/storage/OzuFastFileContainer.h"
#include "ozn_utility/storage/UnusedRecordTree.h"
#include "support/ErrorLog.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

using namespace std::string_literals;
using Index = std::uint64_t;
using FreeRecords = std::multimap<std::uint64_t, Index>;  // by the length of the longest sub-file that fits

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

std::string Int64(std::uint64_t value) { return {reinterpret_cast<const char*>(&value), 8}; }

// Indexing the last byte with at() makes a read past the end throw before anything is copied. A
// narrower value fills the low bytes of a zeroed integer, which presumes a little-endian machine.
std::uint64_t IntAt(const std::string& bytes, std::uint64_t offset, std::size_t width = 8) {
    std::uint64_t value = 0;
    std::memcpy(&value, &bytes.at(offset + width - 1) - (width - 1), width);
    return value;
}

Index Add(OzuFileContainer& container, const std::string& bytes) {
    BytesFile source(bytes);
    return container.AddFile(&source);
}

Index Add(OzuFileContainer& container, std::size_t size) { return Add(container, std::string(size, 'x')); }

// Asks for one byte more than the stated length, so a sub-file that reads on into its frame shows
// up as a longer string. The handle is released on return, which unlocks the container.
std::string Read(OzuFileContainer& container, Index index) {
    const std::unique_ptr<OzuFile> file(container.OpenFileToRead(index));
    return ReadBytes(*file, file->GetLength() + 1);
}

/// A container with its files, and a parser of those files that shares no code with it.
struct Store {
    virtual ~Store() = default;
    /// Checks that the records tile the file, that no two free ones touch, and that the tree agrees.
    virtual FreeRecords Parse() = 0;

    // Members are destroyed in reverse order: the container goes first, while the files it points
    // to still exist, and the folder last, after files mapped from it are gone.
    ScratchFolder folder;
    std::unique_ptr<OzuFile> base = std::make_unique<OzuMemFile>();
    std::unique_ptr<OzuFile> tree = std::make_unique<OzuMemFile>();
    std::unique_ptr<OzuFileContainer> container;
};

struct SingleStore : Store {
    SingleStore() { container.reset(OzuFileContainer::CreateSingleFileImpl(base.get())); }

    // Walks the records from the 18-byte header to the end. A record is type, used flag, body
    // size, content size, body, then body size, type and flag again. Type 1 stores each size in
    // one byte, other types in eight, so the frame takes 7 or 28 bytes. A body of 10 at 18
    // therefore puts the next record at 35.
    FreeRecords Parse() override {
        const std::string bytes = ContentOf(*base);
        FreeRecords free;
        std::set<Index> roots;
        std::vector<Index> linked;
        bool previousUsed = true;
        // The loop ends only if a record stops exactly at the end of the file; one that overshoots
        // makes at() throw.
        for (Index at = 18; at != bytes.size();) {
            const std::size_t width = bytes.at(at) == 1 ? 1 : 8;
            const bool used = bytes.at(at + 1);
            const std::uint64_t size = IntAt(bytes, at + 2, width), body = at + 2 + 2 * width;
            // The trailer repeats the size and then the two leading bytes, which lets a record be
            // recognised from its right neighbour.
            EXPECT_EQ(bytes.substr(body + size, width + 2), bytes.substr(at + 2, width) + bytes.substr(at, 2));
            EXPECT_TRUE(used || previousUsed);
            if (!used) {
                // A free body of 24 bytes or more holds three links and says so in its content
                // size. A smaller one has no room for them, so it stays out of the tree and of the
                // result.
                EXPECT_EQ(IntAt(bytes, at + 2 + width, width), size >= 24 ? 24u : 0u);
            }
            if (!used && size >= 24) {
                free.emplace(size, at);
                roots.insert(at);
                for (int i = 0; i < 3; ++i) linked.push_back(IntAt(bytes, body + 8 * i));
            }
            previousUsed = used;
            at = body + size + width + 2;
        }
        std::erase(linked, 0);
        // Every free record starts as a possible root, and each link must strike out exactly one.
        // A link to a used record, or a second link to the same one, erases nothing and fails; a
        // single record, the root, may remain.
        for (const Index link : linked) EXPECT_EQ(roots.erase(link), 1u);
        EXPECT_EQ(roots.size(), free.empty() ? 0u : 1u);
        return free;
    }
};

struct FastStore : Store {
    explicit FastStore(std::uint32_t order = 20, bool mapped = false) {
        if (mapped) {
            base = std::make_unique<OzuWinMappedFile>(folder.Path("base").c_str());
            tree = std::make_unique<OzuWinMappedFile>(folder.Path("tree").c_str());
        }
        container = std::make_unique<OzuFastFileContainer>(base.get(), tree.get(), order);
    }

    // A record here is its whole size, the data length, the data and its own position, which adds
    // 24 bytes to the data. The walk starts behind an 8-byte header.
    FreeRecords Parse() override {
        const std::string bytes = ContentOf(*base);
        FreeRecords free;
        bool previousUsed = true;
        // A mapped file goes on with zeros.
        for (Index at = 8; at + 8 <= bytes.size() && IntAt(bytes, at) != 0; at += IntAt(bytes, at)) {
            const std::uint64_t size = IntAt(bytes, at);
            // Data in use is at least 24 bytes shorter than its record, so a length equal to the
            // size can serve as the mark of a free record.
            const bool used = size != IntAt(bytes, at + 8);
            EXPECT_EQ(IntAt(bytes, at + size - 8), at);
            EXPECT_TRUE(used || previousUsed);
            if (!used) free.emplace(size - 24, at);
            previousUsed = used;
        }
        FreeRecords entries;
        EXPECT_EQ(ParseNode(ContentOf(*tree), 8, 0, 0, entries), kAllOnes);
        // A multimap keeps equal keys in the order they came, and the tree need not list equal
        // sizes by position. Sets of pairs make the comparison independent of that order.
        EXPECT_EQ(std::multiset(entries.begin(), entries.end()), std::multiset(free.begin(), free.end()));
        return free;
    }

    /// Returns where the node's range ends.
    static std::uint64_t ParseNode(const std::string& bytes, Index at, Index parent, std::uint64_t min,
                                   FreeRecords& entries) {
        // A node holds an in-use byte, an internal flag, a count, and from offset 8 its minimum,
        // maximum, parent and own position. From offset 40 follow child positions of 8 bytes, or
        // in a leaf pairs of size and record position.
        const std::uint64_t max = IntAt(bytes, at + 16);
        EXPECT_EQ(bytes.at(at), 1);
        EXPECT_EQ(bytes.substr(at + 8, 32), Int64(min) + Int64(max) + Int64(parent) + Int64(at));
        const bool internal = bytes.at(at + 1);
        for (int i = 0; i < bytes.at(at + 2); ++i) {
            if (internal) {
                // Each child must begin where the one before it ended, so passing the returned
                // maximum on as the next minimum proves that the children cover the parent's range
                // without a gap.
                min = ParseNode(bytes, IntAt(bytes, at + 40 + 8 * i), at, min, entries);
            } else {
                const std::uint64_t size = IntAt(bytes, at + 40 + 16 * i);
                // The exchange compares each size with the one before it, or with the node's
                // minimum for the first. Equal sizes are allowed.
                EXPECT_LE(std::exchange(min, size), size);
                entries.emplace(size - 24, IntAt(bytes, at + 48 + 16 * i));
            }
        }
        EXPECT_TRUE(internal ? min == max : min <= max);
        return max;
    }
};

class AnyContainer : public ::testing::TestWithParam<std::string> {
protected:
    static std::unique_ptr<Store> MakeStore(const std::string& kind) {
        if (kind == "Single") return std::make_unique<SingleStore>();
        if (kind == "Mapped") return std::make_unique<FastStore>(20, true);
        return std::make_unique<FastStore>(kind == "Order2" ? 2 : 6);
    }

    // Must stay above the reference declared next, which is bound to the container inside this
    // store.
    std::unique_ptr<Store> store = MakeStore(GetParam());
    OzuFileContainer& container = *store->container;
};

INSTANTIATE_TEST_SUITE_P(FileContainer, AnyContainer, ::testing::Values("Single", "Order2", "Order6", "Mapped"),
                         [](const auto& instance) { return instance.param; });

TEST_P(AnyContainer, KeepsContentsAndTakesTheBestFitThroughRandomChanges) {
    constexpr std::size_t kSizes[] = {0, 22, 72, 79, 100, 100, 100, 232, 253, 260, 700};
    std::mt19937 random(1);
    const std::string pool = RandomBytes(random, 2000);
    std::map<Index, std::string> model;
    for (int step = 0; step < 4000 && !HasFailure(); ++step) {
        // Phases of 700 steps alternate: about 70 percent additions while growing, about 20
        // percent while shrinking, so the container both fills up and falls apart into free
        // records.
        const bool growing = step / 700 % 2 == 0;
        if (model.empty() || random() % 10 < (growing ? 7u : 2u)) {
            const std::size_t size = kSizes[random() % std::size(kSizes)] + random() % 2 * (random() % 5);
            // The free records have to be read before the addition uses one up. Between the
            // sampled steps the map is empty and the best-fit check below is skipped.
            const FreeRecords free = step % 23 == 0 ? store->Parse() : FreeRecords();
            // The start is at most 999 and the size at most 704, so the 2000 bytes of the pool
            // suffice and the piece is not cut short.
            const std::string bytes = pool.substr(random() % 1000, size);
            const Index index = Add(container, bytes);
            // The returned index must not belong to a sub-file that is still alive.
            ASSERT_TRUE(model.emplace(index, bytes).second);
            // The smallest free record that holds the size must be taken. Several may share that
            // length, so any of them is accepted; if none fits, the place is not checked.
            if (const auto best = free.lower_bound(size); best != free.end()) {
                EXPECT_THAT(free, ::testing::Contains(std::pair(best->first, index)));
            }
            continue;
        }
        const auto chosen = std::next(model.begin(), random() % model.size());
        auto& [index, bytes] = *chosen;
        ASSERT_EQ(Read(container, index), bytes) << "step " << step;
        if (random() % 5 == 0) {
            // The length stays the same because an opened sub-file cannot grow. The names are
            // references into the map, so this assignment updates the model as well.
            bytes = pool.substr(random() % 1000, bytes.size());
            WriteBytes(*std::unique_ptr<OzuFile>(container.OpenFileToWrite(index)), bytes);
        } else {
            container.RemoveFile(index);
            model.erase(chosen);
        }
    }
    EXPECT_TRUE(container.IsValidStructure());
    for (const auto& [index, bytes] : model) {
        EXPECT_EQ(Read(container, index), bytes);
        container.RemoveFile(index);
    }
    // With every sub-file removed, merging neighbours must have left one free record over the
    // whole range.
    EXPECT_EQ(store->Parse().size(), 1u);
}

TEST_P(AnyContainer, IsLockedWhileASubFileIsOpen) {
    const Index index = Add(container, "abc");
    {
        // The handle lives to the end of this block. Until then adding, opening and removing are
        // refused, while the structure check returns false and logs instead of throwing.
        const std::unique_ptr<OzuFile> file(container.OpenFileToReadWrite(index));
        EXPECT_EQ(FailureOf([&] { Add(container, 1); }), "!IsLocked()");
        EXPECT_EQ(FailureOf([&] { Read(container, index); }), "!IsLocked()");
        EXPECT_EQ(FailureOf([&] { container.RemoveFile(index); }), "!IsLocked()");
        const ErrorLog log;
        EXPECT_FALSE(container.IsValidStructure());
        EXPECT_EQ(log.Names().back(), "OnIsValidStructure");
        EXPECT_EQ(ReadBytes(*file, 2), "ab");
        // One byte is left at position 2, so writing two is refused. The position must not move,
        // because the single 'C' written next still has to fit there.
        EXPECT_EQ(FailureOf([&] { WriteBytes(*file, "CD"); }), "Some data cannot be written.");
        WriteBytes(*file, "C");
    }
    EXPECT_EQ(Read(container, index), "abC");
    EXPECT_EQ(FailureOf([&] { container.AddFile(nullptr); }), "pzFile != NULL");
    EXPECT_EQ(FailureOf([&] { Read(container, 0); }), "iFile != NULL_FILE_INDEX");
    EXPECT_EQ(FailureOf([&] { container.RemoveFile(0); }), "iFile != NULL_FILE_INDEX");
}

TEST_P(AnyContainer, NeitherOpensNorFreesARemovedSubFileAgain) {
    std::vector<Index> indexes;
    // The first is removed with no free neighbour, the second merges into it and so no longer
    // begins a record of its own, and the fourth lies between two in use. A second removal must
    // change no byte in either file.
    for (const std::size_t size : {100, 100, 100, 30, 100}) indexes.push_back(Add(container, size));
    // Alone, merged into a free record, and next to one in use.
    for (const Index index : {indexes[0], indexes[1], indexes[3]}) {
        container.RemoveFile(index);
        const std::string before = ContentOf(*store->base) + ContentOf(*store->tree);
        EXPECT_EQ(FailureOf([&] { Read(container, index); }), "removed file poitner");
        container.RemoveFile(index);
        EXPECT_TRUE(ContentOf(*store->base) + ContentOf(*store->tree) == before);
    }
}

TEST_P(AnyContainer, KeepsItsFramesWhenASourceMisstatesItsLength) {
    struct LyingFile : BytesFile {
        using BytesFile::BytesFile;
        // States 10 bytes whatever the source holds, once fewer than the real 900 and once more
        // than the real 5.
        std::uint64_t OnGetLength() const override { return 10; }
    };
    const Index hole = Add(container, 600), neighbour = Add(container, "neighbour");
    container.RemoveFile(hole);

    LyingFile longer(std::string(900, 'x')), shorter("short");
    // Only the stated ten bytes may be copied; going on to the end of the source would overwrite
    // the record behind the hole.
    EXPECT_EQ(Read(container, container.AddFile(&longer)), "xxxxxxxxxx");
    EXPECT_THROW(container.AddFile(&shorter), OzuRuntimeError);
    // The source now stands behind its stated end, so nothing remains to be copied and an empty
    // sub-file results.
    shorter.Seek(20, OzuFile::FROM_BEGIN);
    EXPECT_EQ(Read(container, container.AddFile(&shorter)), "");
    EXPECT_EQ(Read(container, neighbour), "neighbour");
    store->Parse();
}

TEST_P(AnyContainer, FindsADamagedRecordSize) {
    const Index index = Add(container, 300);
    // The last size makes position plus size wrap around: 8 + (2^64 - 8) is 0, which a plain
    // comparison with the file's length would accept.
    for (const std::uint64_t size : {std::uint64_t{0}, std::uint64_t{5000}, kAllOnes - 7}) {
        store->base->Seek(index + (GetParam() == "Single" ? 2 : 0), OzuFile::FROM_BEGIN);
        WriteBytes(*store->base, Int64(size));
        EXPECT_FALSE(container.IsValidStructure());
    }
}

TEST(SingleFileContainer, WritesShortAndLongFramesFromItsFilesPosition) {
    BytesFile file("pre");
    // The container starts at the file's position and leaves the three bytes before it alone. Its
    // header of 18 bytes puts the first record at 21, and a 17-byte record puts the second at 38.
    file.Seek(0, OzuFile::FROM_END);
    const std::unique_ptr<OzuFileContainer> container(OzuFileContainer::CreateSingleFileImpl(&file));
    const std::string start = "pre\0\1"s + std::string(14, '\0') + "\0\1"s, big(256, 'b');
    const std::string longRecord = "\2\1" + Int64(256) + Int64(256) + big + Int64(256) + "\2\1";
    EXPECT_EQ(Add(*container, "0123456789"), 21u);
    EXPECT_EQ(Add(*container, big), 38u);
    EXPECT_EQ(ContentOf(file), start + "\1\1\n\n" + "0123456789\n\1\1" + longRecord);
    container->RemoveFile(21);
    // Removal clears the used flag at both ends and the content size but leaves the ten data
    // bytes. A body this small gets no links.
    EXPECT_EQ(ContentOf(file), start + "\1\0\n\0"s + "0123456789\n\1\0"s + longRecord);
    EXPECT_EQ(FailureOf([&] { Read(*container, 20); }),
              "GetFirstRecordBasePosition() <= iFile && iFile < GetBaseEndPosition()");
}

TEST(SingleFileContainer, RefusesADamagedSizeRatherThanGrowTheFileByIt) {
    // Sizes of a neighbour of the removed sub-file as a failing disk might give them back, and the refusal.
    struct Case {
        bool freeRight;  ///< Damage the free right neighbour, else the used left one.
        std::uint64_t bodySize, fileSize;
        const char* failure;
    };
    const Case cases[] = {
        {true, 1 << 24, 0, "the record lies within the file"},
        {true, kAllOnes - 7, 0, "the record lies within the file"},
        {false, 300, 1 << 24, "the record's content fits its body"},
    };
    for (const Case& damage : cases) {
        OzuMemFile file;
        const std::unique_ptr<OzuFileContainer> container(OzuFileContainer::CreateSingleFileImpl(&file));
        // In the third case the removed record is small enough to be absorbed by its used left
        // neighbour, so that neighbour's sizes are the ones that matter.
        const Index left = Add(*container, 300), removed = Add(*container, damage.freeRight ? 300 : 40);
        const Index right = Add(*container, 300);
        Add(*container, 10);
        if (damage.freeRight) container->RemoveFile(right);
        // Records of 300 bytes have eight-byte sizes, so body size and content size lie next to
        // each other right after the type and the flag.
        file.Seek(static_cast<std::int64_t>((damage.freeRight ? right : left) + 2), OzuFile::FROM_BEGIN);
        WriteBytes(file, Int64(damage.bodySize) + Int64(damage.fileSize));
        const std::string before = ContentOf(file);
        EXPECT_EQ(FailureOf([&] { container->RemoveFile(removed); }), damage.failure) << damage.failure;
        // The refusal has to come before the first write; the file must keep exactly the bytes it
        // had with the damage.
        EXPECT_EQ(ContentOf(file), before);
    }
}

TEST(SingleFileContainer, RefusesAFreeRecordTreeThatLeadsBackIntoItself) {
    // Free bodies of 100, 80 and three of 150 make a root with a left child and a right one that heads a chain
    // (the newest first after it). A damaged link points back at its own record; the next walk over it must fail.
    enum Link { NEXT, LEFT, RIGHT };
    const struct {
        const char* walk;
        std::size_t record;
        Link link;
    } cases[] = {{"best fit", 0, LEFT}, {"insertion", 0, RIGHT}, {"replacement", 2, LEFT}, {"chain", 3, NEXT}};
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.walk);
        OzuMemFile file;
        const std::unique_ptr<OzuFileContainer> container(OzuFileContainer::CreateSingleFileImpl(&file));
        std::vector<Index> freed;
        for (const std::size_t size : {100, 80, 150, 150, 150}) {
            freed.push_back(Add(*container, size));
            // An empty sub-file in use between two records keeps them from merging when both are
            // freed.
            Add(*container, 0);
        }
        const Index used = Add(*container, 300);
        Add(*container, 0);
        for (const Index index : freed) container->RemoveFile(index);
        ASSERT_TRUE(container->IsValidStructure());

        // The three bodies of 150 are freed in the order 2, 3, 4 and chain as 2, 4, 3. The chain
        // case therefore damages number 4, the first one after the head.
        const Index record = freed[damage.record == 3 ? 4 : damage.record];
        // These bodies are below 256, so type, flag and two one-byte sizes put the links at offset
        // 4.
        file.Seek(static_cast<std::int64_t>(record + 4 + 8 * damage.link), OzuFile::FROM_BEGIN);
        WriteBytes(file, Int64(record));
        const std::string failure = "the free-record tree leads back into itself";
        if (damage.link == NEXT) {
            EXPECT_FALSE(container->IsValidStructure());
        } else if (damage.link == RIGHT) {
            // Freeing 300 bytes, more than the root's 100, sends the insertion to the right, where
            // the damaged link leads back to the root.
            EXPECT_EQ(FailureOf([&] { container->RemoveFile(used); }), failure);
        } else {
            // A size of 90 fits the root and makes the search look left for a closer fit. A size
            // of 100 takes the root itself, whose replacement is sought down the left links of its
            // right child.
            EXPECT_EQ(FailureOf([&] { Add(*container, damage.record == 0 ? 90 : 100); }), failure);
        }
    }
}

TEST(SingleFileContainer, SplitsAndAbsorbsAtItsThresholds) {
    // A first record of `hole` bytes is freed and reused; `type` and `body` describe it afterwards.
    const struct {
        std::size_t hole, added;
        std::uint64_t type, body;
        FreeRecords free;
    } reuses[] = {
        {91, 10, 1, 91, {}},
        {92, 10, 1, 10, {{75, 35}}},
        {496, 234, 1, 255, {{255, 280}}},
        {498, 235, 2, 235, {{235, 281}}},
    };
    // Of a 92-byte hole, 10 bytes and a 7-byte frame leave a free body of 75; one byte less and
    // the hole stays whole. The 524 bytes of a 496-byte hole make two short records of 262,
    // whereas 526 bytes become two long ones of 263, so a long record can have a body below 256.
    for (const auto& [hole, added, type, body, free] : reuses) {
        SingleStore store;
        store.container->RemoveFile(Add(*store.container, hole));
        EXPECT_EQ(Add(*store.container, added), 18u);
        EXPECT_EQ(IntAt(ContentOf(*store.base), 18, 1), type);
        EXPECT_EQ(IntAt(ContentOf(*store.base), 20, 1), body);
        EXPECT_EQ(store.Parse(), free);
    }

    // The second of two records is freed; `body` is the first one's afterwards.
    const struct {
        std::size_t first, second;
        std::uint64_t body;
        FreeRecords free;
    } removals[] = {{10, 73, 90, {}}, {10, 74, 10, {{74, 35}}}, {218, 30, 255, {}}, {219, 30, 219, {{30, 244}}}};
    // A freed record of 73 + 7 = 80 bytes is absorbed by the used one before it, giving 10 + 80 =
    // 90; one of 81 bytes stays free. Absorbing also needs a sum that fits the one-byte size: 218
    // + 37 = 255 does, 219 + 37 does not.
    for (const auto& [first, second, body, free] : removals) {
        SingleStore store;
        Add(*store.container, first);
        store.container->RemoveFile(Add(*store.container, second));
        EXPECT_EQ(IntAt(ContentOf(*store.base), 20, 1), body);
        EXPECT_EQ(store.Parse(), free);
    }
}

TEST(SingleFileContainer, ReplaysAHistory) {
    SingleStore store;
    const auto replay = [&](const char* text) {
        store.container->RepeatDebugHistory(store.folder.Write("history", text).c_str());
    };
    replay("Add 1 100\nAdd 2 40\nDelete 1 0\nRemove 1 0\nAdd 3 50");
    // Number 3 takes over the place of number 1. What is left of its 100 bytes is too little to
    // split off, so number 2 is still at 18 + 107 = 125. The final line takes effect without a
    // line break after it.
    EXPECT_EQ(Read(*store.container, 18), std::string(50, '\0'));
    EXPECT_EQ(Read(*store.container, 125), std::string(40, '\0'));
    EXPECT_EQ(FailureOf([&] { replay("Add 2 0\nAdd 2 5\n"); }), "zFileIndexMap.find(iFile) == zFileIndexMap.end()");
    EXPECT_EQ(FailureOf([&] { replay("Remove 9 0\n"); }), "itFound != zFileIndexMap.end()");
    EXPECT_EQ(FailureOf([&] { store.container->RepeatDebugHistory(store.folder.Path().c_str()); }), "!ifs.fail()");
}

TEST(FastFileContainer, RefusesADamagedSizeRatherThanGrowTheFileByIt) {
    // The size and data length of a neighbour of the removed sub-file, as a failing disk might give them back.
    struct Case {
        bool freeRight;  ///< Damage the free right neighbour, else the used left one.
        std::uint64_t size, dataLength;
        const char* failure;
    };
    // Equal size and data length mark a free record, so the first two entries keep that mark while
    // the size is wrong: once far beyond the file, once smaller than the 24-byte frame. The third
    // keeps the true size of 324 and overstates the data.
    const Case cases[] = {
        {true, 1 << 24, 1 << 24, "the record lies within the file"},
        {true, 3, 3, "the record lies within the file"},
        {false, 324, 1 << 24, "the record's content fits its body"},
    };
    for (const Case& damage : cases) {
        FastStore store;
        OzuFileContainer& container = *store.container;
        const Index left = Add(container, 300), removed = Add(container, 300), right = Add(container, 300);
        Add(container, 10);
        if (damage.freeRight) container.RemoveFile(right);
        store.base->Seek(static_cast<std::int64_t>(damage.freeRight ? right : left), OzuFile::FROM_BEGIN);
        WriteBytes(*store.base, Int64(damage.size) + Int64(damage.dataLength));
        const std::string before = ContentOf(*store.base) + ContentOf(*store.tree);
        EXPECT_EQ(FailureOf([&] { container.RemoveFile(removed); }), damage.failure) << damage.failure;
        EXPECT_EQ(ContentOf(*store.base) + ContentOf(*store.tree), before);
    }
}

TEST(FastFileContainer, ChecksWhatItsTreeSaysAgainstTheRecord) {
    FastStore store;
    OzuFileContainer& container = *store.container;
    const Index freed = Add(container, 300);
    Add(container, 10);
    container.RemoveFile(freed);
    // The tree's entry for the free record, with its size damaged.
    const std::string tree = ContentOf(*store.tree);
    // A leaf entry is the record's whole size, 300 + 24, followed by its position; searching for
    // both together avoids a chance match on the size alone.
    const std::size_t entry = tree.find(Int64(324) + Int64(freed));
    ASSERT_NE(entry, std::string::npos);
    store.tree->Seek(static_cast<std::int64_t>(entry), OzuFile::FROM_BEGIN);
    WriteBytes(*store.tree, Int64(1 << 24));
    const std::string before = ContentOf(*store.base) + ContentOf(*store.tree);
    // The search trusts no size from the tree until the record confirms it: the entry promises
    // 2^24 bytes, the record itself says 324.
    EXPECT_EQ(FailureOf([&] { Add(container, 200); }), "the tree agrees with the record");
    EXPECT_EQ(ContentOf(*store.base) + ContentOf(*store.tree), before);
}

TEST(FastFileContainer, RefusesATreeNodeThatSaysItIsElsewhere) {
    FastStore store;
    OzuFileContainer& container = *store.container;
    const Index freed = Add(container, 300);
    Add(container, 10);
    // The root's own position, as a failing disk might give it back.
    store.tree->Seek(UnusedRecordTree::kHeaderSize + 32, OzuFile::FROM_BEGIN);
    WriteBytes(*store.tree, Int64(1 << 24));
    // Only lengths are compared, since the contents of the base file do change here.
    const std::uint64_t lengths[] = {store.base->GetLength(), store.tree->GetLength()};
    EXPECT_EQ(FailureOf([&] { container.RemoveFile(freed); }), "the tree's node lies within its file");
    // The record is marked free before the tree is asked; neither file grows.
    EXPECT_EQ(store.base->GetLength(), lengths[0]);
    EXPECT_EQ(store.tree->GetLength(), lengths[1]);
}

TEST(FastFileContainer, RefusesLinksThatDoNotFormATree) {
    // Order 2 and three free records: the root holds two leaves. Its child links are damaged.
    struct Case {
        std::uint8_t count;
        bool selfFirst, selfSecond, leftTwice;
        const char* failure;
    };
    const Case cases[] = {
        {1, true, false, false, "the tree's node is its parent's child"},
        {2, true, false, false, "the tree's node is its parent's child"},
        {2, false, true, false, "the tree's node is its parent's child"},
        {2, false, false, true, "the tree's node names each child once"},
    };
    for (const Case& damage : cases) {
        FastStore store(2);
        OzuFileContainer& container = *store.container;
        std::vector<Index> freed;
        for (const std::size_t size : {100, 120, 140}) {
            freed.push_back(Add(container, size));
            Add(container, 0);
        }
        for (const Index index : freed) container.RemoveFile(index);
        const std::string tree = ContentOf(*store.tree);
        // The root must be in use, internal and hold two links before the damage has the meaning
        // intended.
        ASSERT_EQ(tree.substr(8, 3), "\1\1\2");
        const std::uint64_t left = IntAt(tree, 48), right = IntAt(tree, 56);
        // Position 8 is the root itself, so a damaged link makes the root its own child or names
        // the left leaf twice.
        const std::uint64_t children[] = {damage.selfFirst ? 8 : left, damage.selfSecond  ? 8
                                                                       : damage.leftTwice ? left
                                                                                          : right};
        // Offset 10 is the root's count of links. With a count of one the second link is no longer
        // looked at.
        store.tree->Seek(10, OzuFile::FROM_BEGIN);
        WriteBytes(*store.tree, std::string(1, static_cast<char>(damage.count)));
        store.tree->Seek(48, OzuFile::FROM_BEGIN);
        WriteBytes(*store.tree, Int64(children[0]) + Int64(children[1]));

        EXPECT_FALSE(container.IsValidStructure()) << damage.failure;
        // The smaller fits the first leaf; the larger fits none, so that the search goes through every link.
        for (const std::size_t size : {10, 1000})
            EXPECT_EQ(FailureOf([&] { Add(container, size); }), damage.failure) << size;
    }
}

TEST(FastFileContainer, WritesRecordsAndSplitsRemaindersOfFiftyBytes) {
    FastStore store;
    OzuFileContainer& container = *store.container;
    const std::string data(100, 'x');
    // The frame adds 24 bytes, so the record covers 124 and the next one starts at 8 + 124 = 132.
    EXPECT_EQ(Add(container, data), 8u);
    EXPECT_EQ(ContentOf(*store.base), Int64(0) + Int64(124) + Int64(100) + data + Int64(8));
    EXPECT_EQ(Add(container, 1), 132u);

    container.RemoveFile(8);
    // The first word after the header reads as in use, leaf, one entry. The root's range goes from
    // zero to all ones, and its single entry says 124 bytes at position 8.
    EXPECT_EQ(ContentOf(*store.tree), Int64(0) + Int64(0x010001) + Int64(0) + Int64(kAllOnes) + Int64(0) + Int64(8) +
                                          Int64(124) + Int64(8) + std::string(304, '\0'));
    // 51 bytes need 75 of the 124 and leave 49, which stay in the record. 50 bytes leave 50, which
    // become a free record at 82 with room for 50 - 24 = 26.
    EXPECT_EQ(Add(container, 51), 8u);
    EXPECT_EQ(store.Parse(), FreeRecords());
    container.RemoveFile(8);
    EXPECT_EQ(Add(container, 50), 8u);
    EXPECT_EQ(store.Parse(), (FreeRecords{{26, 82}}));
}

TEST(FastFileContainer, DividesALeafThatExceedsItsOrder) {
    // Pairs of the order asked for and the order in effect: 1 is raised to 2, 7 becomes 6 and 33
    // is cut to 20, the number of 16-byte entries that fill a 360-byte node behind its 40-byte
    // head.
    for (const auto& [given, order] : {std::pair(1u, 2u), std::pair(7u, 6u), std::pair(33u, 20u)}) {
        FastStore store(given);
        std::vector<Index> indexes;
        for (std::size_t i = 0; i <= order; ++i) {
            indexes.push_back(Add(*store.container, 100 + i));
            Add(*store.container, 0);
        }
        for (const Index index : indexes) {
            // Up to the last removal the root leaf has room for all entries, so the tree is still
            // the header and one node.
            EXPECT_EQ(store.tree->GetLength(), 8u + 360);
            store.container->RemoveFile(index);
        }
        const std::string tree = ContentOf(*store.tree);
        EXPECT_EQ(tree.substr(8, 3), "\1\1\2");
        EXPECT_EQ(IntAt(tree, 368 + 2, 1), order / 2);
        // The lower half stays in the node at 368, and its largest size ends its range. With order
        // 6 that node holds 124, 125 and 126, so its maximum is 126.
        EXPECT_EQ(IntAt(tree, 368 + 16), 124 + order / 2 - 1);
        EXPECT_EQ(store.Parse().size(), order + 1);
    }
}

TEST(FastFileContainer, GrowsBothMappings) {
    FastStore store(2, true);
    std::vector<Index> indexes;
    for (int i = 0; i < 800; ++i) indexes.push_back(Add(*store.container, 100 + i * 37 % 400));
    // Removing every second sub-file leaves one in use between any two free records, so nothing
    // merges and 400 remain. At two entries a leaf they need at least 200 nodes of 360 bytes,
    // 72,000 in all, which is more than 0x10000.
    for (int i = 0; i < 800; i += 2) store.container->RemoveFile(indexes[i]);
    EXPECT_EQ(store.Parse().size(), 400u);
    for (OzuFile* file : {store.base.get(), store.tree.get()}) {
        EXPECT_GT(static_cast<OzuWinMappedFile*>(file)->GetFileMappingSize(), 0x10000u);
    }
}

TEST(FastFileContainer, GoesOnWhenAMappingIsRefused) {
    struct EndlessFile : BytesFile {
        // A length of 2^63 makes the container ask for more room than can be mapped, without a
        // source of that size.
        std::uint64_t OnGetLength() const override { return std::uint64_t{1} << 63; }
    } endless;
    FastStore store(20, true);
    const Index first = Add(*store.container, "first");
    EXPECT_THROW(store.container->AddFile(&endless), OzuRuntimeError);
    const std::string big(200'000, 'b');
    // The refused mapping must not end the container's use: it goes on without one, as the mapping
    // size of zero below shows, and still grows and finds its earlier data.
    EXPECT_TRUE(Read(*store.container, Add(*store.container, big)) == big);
    EXPECT_EQ(Read(*store.container, first), "first");
    EXPECT_EQ(static_cast<OzuWinMappedFile&>(*store.base).GetFileMappingSize(), 0u);
}

}  // namespace
}  // namespace ozn::test
