/*
 * Checks a point cloud store against results worked out in the tests themselves: its
 * level-of-detail order, edits, search grid, neighbour searches and eviction to swap files. Tests
 * of the whole store go through Fill, which adds the points and runs UpdateMospt, and read order,
 * counts or neighbours after that. Cell rebuilds the expected order on its own, so that two
 * implementations are compared. The swap tests set the file base and take a manager key before
 * creating a payload, and two of them then alter the open swap file through its descriptor. An
 * AssertHook in scope lets a test tell a plain false from a refusal that raises an assertion.
 */
#include <gtest/gtest.h>

#include <cstring>

#ifndef _WIN32
#include <dirent.h>
#include <unistd.h>
#endif

#include "ozn/model/point_cloud/OzmTgMosptNode.h"
#include "support/AssertHook.h"
#include "support/ErrorLog.h"
#include "support/TestCloud.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

constexpr float kUnitCube[2][3] = {{0, 0, 0}, {1, 1, 1}};

// Gives each point its position in the list as original index, so the order read back later names
// the input points directly. The assertion only leaves this helper: a caller carries on after a
// failed update.
void Fill(OzmTgMospt& store, const std::vector<CloudPoint>& points) {
    for (std::uint32_t id = 0; id < points.size(); ++id) {
        const std::uint64_t orgIndex = id;
        store.AddPoint(points[id].data(), NormalOf(id).data(), ColorOf(id).data(), nullptr, &orgIndex, nullptr);
    }
    ASSERT_TRUE(store.UpdateMospt());
}

// The pointer covers GetPointNum() entries, one original index per stored point, in the store's
// current order.
std::vector<std::uint64_t> OrderOf(const OzmTgMospt& store) {
    return {store.GetOrgIndexPtr(), store.GetOrgIndexPtr() + store.GetPointNum()};
}

/// The level-of-detail order by its definition: an octree in which every cell pulls up one point from below.
class Cell {
public:
    Cell(CloudPoint center, float half, std::size_t level) : m_center(center), m_half(half), m_level(level) {}

    // A cell without children keeps a single point. A second one splits it and sends both down,
    // and from then on points pass straight through. Level 6 never splits, so identical points
    // pile up there in insertion order instead of recursing without end.
    void Insert(const std::vector<CloudPoint>& points, std::uint64_t index) {
        m_entries.push_back(index);
        if (m_level == 6 || (m_children.empty() && m_entries.size() == 1)) return;
        for (int k = 0; m_children.size() < 8; ++k) {
            CloudPoint center = m_center;
            // The shift binds tighter than the mask, so bit 4 of k moves x, bit 2 moves y and bit
            // 1 moves z. The child index computed below must use the same weights.
            for (int axis = 0; axis < 3; ++axis) center[axis] += k & 4 >> axis ? m_half / 2 : -m_half / 2;
            m_children.emplace_back(center, m_half / 2, m_level + 1);
        }
        // Emptying the list before the descent keeps an inner cell free of entries until PullUp
        // fills it.
        for (const std::uint64_t entry : std::exchange(m_entries, {})) {
            const CloudPoint& p = points[entry];
            // The comparison is strict, so a point on a dividing plane goes to the lower child:
            // with the centre at 0.5, x = 0.5 adds 0 and x = 0.51 adds 4.
            m_children[4 * (p[0] > m_center[0]) + 2 * (p[1] > m_center[1]) + (p[2] > m_center[2])].Insert(points,
                                                                                                          entry);
        }
    }

    // Afterwards a cell holds a point whenever its subtree has one. An empty cell takes the last
    // entry of the first child that can supply one, and each child must pull first so that its own
    // list is filled from below. The closing loop refills the child that gave a point and reaches
    // the children that the first loop skipped.
    void PullUp() {
        for (Cell& child : m_children) {
            if (!m_entries.empty()) break;
            child.PullUp();
            if (child.m_entries.empty()) continue;
            m_entries.push_back(child.m_entries.back());
            child.m_entries.pop_back();
        }
        // Still empty after asking every child means that the whole subtree is empty, so the
        // recursion can stop.
        if (m_entries.empty()) return;
        for (Cell& child : m_children) child.PullUp();
    }

    // Appends one level only, depth first in child order. Calling it for level 0, 1, 2 and so on
    // with the same vector gives the complete order, coarse to fine.
    void Collect(std::size_t level, std::vector<std::uint64_t>& order) const {
        if (level == m_level) order.insert(order.end(), m_entries.begin(), m_entries.end());
        for (const Cell& child : m_children) child.Collect(level, order);
    }

private:
    CloudPoint m_center;
    float m_half;
    std::size_t m_level;
    std::vector<std::uint64_t> m_entries;
    std::vector<Cell> m_children;
};

TEST(PointStore, OrdersPointsLikeAnOctreeOfCells) {
    const std::array<float, 2> boxes[] = {{0, 1}, {-0.3f, 1.7f}};
    std::mt19937 random(1);
    for (int round = 0; round < 24; ++round) {
        // At least one point, at most 12 in the first twelve rounds and at most 500 later, so both
        // sparse and deeply split trees occur.
        std::vector<CloudPoint> points(1 + random() % (round < 12 ? 12 : 500));
        for (CloudPoint& point : points) {
            point = RandomPoint(random, round % 3 == 1 ? 0.05f : 1);
            // Every third round snaps coordinates to quarters. That yields duplicates and, in the
            // box from 0 to 1, points exactly on dividing planes such as 0.25 and 0.5, where the
            // strict comparison decides.
            for (float& x : point) x = round % 3 == 2 ? std::round(x * 4) / 4 : x;
        }
        const auto [low, high] = boxes[round % 2];
        const float box[2][3] = {{low, low, low}, {high, high, high}};
        OzmTgMospt store(false, false, box, 0);
        Fill(store, points);

        const float middle = (low + high) / 2, half = (high - low) / 2;
        Cell root({middle, middle, middle}, half, 0);
        for (std::size_t i = 0; i < points.size(); ++i) root.Insert(points, i);
        root.PullUp();
        OzmTgLevelTable levels;
        store.GetRadiusLastIndex(levels.data());
        std::vector<std::uint64_t> order;
        for (std::size_t level = 0; level < levels.size(); ++level) {
            root.Collect(level, order);
            // The second value of a level is a running end: the number of points on this level and
            // all coarser ones together.
            EXPECT_EQ(levels[level].second, order.size());
            // The radius is half the diagonal of a cell, halved per level: 0.866 for the unit
            // cube, then 0.433. The comparison is exact, so the order of the float multiplications
            // matters.
            EXPECT_EQ(levels[level].first, std::sqrt(half * 3 * half) / static_cast<float>(1 << level));
        }
        EXPECT_EQ(OrderOf(store), order) << round;
    }
}

TEST(PointStore, CarriesOriginalIndicesThroughEdits) {
    OzmTgMospt store(false, false, kUnitCube, 0);
    Fill(store, std::vector<CloudPoint>(9, {0.3f, 0.3f, 0.3f}));
    // All nine points end in one level 6 cell as 0 to 8. Pulling up takes from the back: 8 reaches
    // the root, 7 to 3 settle on levels 1 to 5, and 0, 1, 2 stay behind.
    ASSERT_EQ(OrderOf(store), (std::vector<std::uint64_t>{8, 7, 6, 5, 4, 3, 0, 1, 2}));

    // Positions do not shift while points are being removed, so 0 to 7 leave just position 8,
    // whose original index is 2.
    for (std::uint32_t i = 0; i < 8; ++i) ASSERT_TRUE(store.RemovePoint(i));
    bool grew = false;
    ASSERT_TRUE(store.AddPointForEdit(CloudPoint{3, 0.5f, 0.5f}.data(), nullptr, nullptr, nullptr, &grew));
    EXPECT_TRUE(grew);
    ASSERT_TRUE(store.UpdateMospt());
    // A point added by editing has no original index and reports the largest 64-bit value. It
    // comes second because the root takes its point from the lower x half, where the old point
    // lies.
    EXPECT_EQ(OrderOf(store), (std::vector<std::uint64_t>{2, ~std::uint64_t{0}}));
    std::array<CloudPoint, 2> box;
    store.GetMMBox(reinterpret_cast<float(*)[3]>(&box));
    // The box grows as a cube. Reaching x = 3 needs an edge of 3, and y and z spread evenly around
    // their old centre: 0.5 - 1.5 = -1 and 0.5 + 1.5 = 2.
    EXPECT_EQ(box, (std::array<CloudPoint, 2>{{{0, -1, -1}, {3, 2, 2}}}));
}

TEST(PointStore, TakesBackTheValuesOfAPointThatItRefuses) {
    OzmTgMospt store(false, false, kUnitCube, 0);
    Fill(store, RandomPoints(2));
    ASSERT_TRUE(store.AttachData(0, OZM_ADDITIONAL_DATA_TYPE_TINY));
    OzmTgMospt::TgPointData values;
    // Tiny data was attached for this value, but no work data was attached for the next one. The
    // set is refused as a whole, so the 5 must not remain on the point either.
    values.AddData(0, 5, nullptr);
    values.AddWorkData(0, 6, nullptr);
    EXPECT_FALSE(store.AddData(1, &values));
    EXPECT_EQ(store.GetTinyData(1, 0), -1);
    // The same values on a new point must take the point back too, which the unchanged count after
    // the update shows.
    EXPECT_FALSE(store.AddPoint(kUnitCube[0], nullptr, nullptr, nullptr, nullptr, &values));
    ASSERT_TRUE(store.UpdateMospt());
    EXPECT_EQ(store.GetPointNum(), 2u);
}

TEST(PointStore, ChoosesItsGridBySizeAndListsCellsInMortonOrder) {
    AssertHook hook;
    // Up to 1000 points the grid has 64 cells, 4 per axis. One point more gives 512, 8 per axis.
    for (const auto& [count, cells] : {std::pair{1000u, 64u}, {1001, 512}}) {
        std::vector<CloudPoint> points(count, {0, 0, 0});
        points[0] = {0.5f, 1, 0.51f};  // On the middle plane in x, which belongs to the lower cell.
        OzmTgMospt store(false, false, kUnitCube, 0);
        Fill(store, points);
        ASSERT_TRUE(store.UpdataSearchTree());
        EXPECT_TRUE(store.IsValid());
        std::uint32_t range[2];
        // Each group of three bits holds one bit of x, y and z, highest first. With 4 cells per
        // axis the point lies in x = 1 (01), y = 3 (11), z = 2 (10), which interleaves to 011 110.
        // With 8 per axis it is 3, 7, 4, giving 011 110 110.
        ASSERT_TRUE(store.GetSearchIndexRange(cells == 64 ? 0b011'110 : 0b011'110'110, range));
        // The range is half open. All other points lie in cell 0, so the moved one is the last
        // entry of the sorted index.
        EXPECT_EQ(range[0], count - 1);
        EXPECT_EQ(range[1], count);
        // Cells count from 0, so the cell count itself is the first index out of range.
        EXPECT_TRUE(hook.Refused(store.GetSearchIndexRange(cells, range)));
    }
}

TEST(PointStore, WidensACountSearchAndTrimsItToTheMinimum) {
    AssertHook hook;
    std::vector<CloudPoint> points;
    for (int i = 1; i <= 8; ++i) points.push_back({static_cast<float>(i) / 16, 0, 0});
    OzmTgMospt store(false, false, kUnitCube, 0);
    Fill(store, points);

    // Count is the wanted minimum and maximum, start and max are radii. The eight points lie at
    // 1/16 to 8/16 from the query. For {3, 5} from radius 1 all eight are found, more than five,
    // so the result shrinks to the three nearest and the used radius to 3/16. With {3, 10} eight
    // is acceptable and the radius stays 1. The 0.28125 is 4.5/16, between the fourth and fifth
    // point. A maximum of 0.4 reaches six points, too few for {8, 8}.
    const struct {
        std::uint32_t count[2];
        float start, max;
        bool found;
        std::size_t size;
        float used;
    } cases[] = {
        {{3, 5}, 1, 1, true, 3, 3.0f / 16},      {{3, 10}, 1, 1, true, 8, 1}, {{0, 4}, 1, 1, true, 0, 0},
        {{4, 8}, 0.0625f, 1, true, 4, 0.28125f}, {{8, 8}, 0, 1, true, 8, 1},  {{9, 9}, 0, 1, false, 0, 0},
        {{8, 8}, 0.1f, 0.4f, false, 0, 0},       {{1, 1}, 2, 1, false, 0, 0},
    };
    std::vector<std::uint32_t> result;
    float used;
    for (const auto& c : cases) {
        EXPECT_EQ(store.GetNeighboringPoint(kUnitCube[0], c.count, c.start, c.max, result, &used), c.found);
        // A failed search must leave an empty result and a radius of 0, not what the previous case
        // left in these shared variables.
        EXPECT_EQ(result.size(), c.size);
        EXPECT_EQ(used, c.used);
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
    const std::uint32_t tooMany[2] = {9, 9};
    // Every ordered comparison with NaN is false, so the widening must not depend on the radius
    // passing the maximum. The call has to end and refuse, as nine points do not exist.
    EXPECT_FALSE(store.GetNeighboringPoint(kUnitCube[0], tooMany, 0.1f, NAN, result, &used));
}

TEST(PointStore, DrawsEvictedPointsWithoutLoadingThem) {
    const ScratchFolder folder;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
    // Locals are destroyed in reverse order: the payloads go first, then the manager they belong
    // to, and the folder last.
    const auto owner = OzmTgOutOfCoreManager::GetEmptyManagerKey(1);
    AssertHook hook;
    // Several records, so that they start at different alignments.
    std::vector<std::unique_ptr<OzmTgMosptNodePointData>> payloads;
    // The counts start above the four points drawn below. Odd counts have normals and counts not
    // divisible by 3 have colours, so all four combinations occur: 5 has both, 6 none, 8 colours
    // only, 9 normals only.
    for (std::uint32_t count = 5; count < 17; ++count) {
        OzmTgPointArrays arrays;
        for (std::uint32_t i = 0; i < 3 * count; ++i) arrays.m_vPoint.push_back(static_cast<float>(i));
        if (count % 2) arrays.m_vNormal.assign(3 * count, 0.5f);
        if (count % 3) arrays.m_vColor.assign(4 * count, 9);
        auto& payload = *payloads.emplace_back(std::make_unique<OzmTgMosptNodePointData>(owner.GetKey()));
        payload.ModifyArrays() = arrays;
        payload.ModifyWork().resize(count);
        const auto check = [](void* pExpected, std::uint32_t n, float* aPoint, float* aNormal, std::uint8_t* aColor) {
            const auto& expected = *static_cast<OzmTgPointArrays*>(pExpected);
            // A missing array must arrive as a null pointer and a present one as data that begins
            // with the expected values.
            const auto starts = [](const auto& all, const auto* aHead, std::size_t size) {
                return aHead ? !all.empty() && std::equal(aHead, aHead + size, all.begin()) : all.empty();
            };
            return starts(expected.m_vPoint, aPoint, 3 * n) && starts(expected.m_vNormal, aNormal, 3 * n) &&
                   starts(expected.m_vColor, aColor, 4 * n);
        };
        // The first pass draws from memory and ends by evicting the payload, the second draws the
        // evicted record.
        for (const bool inMemory : {true, false}) {
            float points[12], normals[12];
            std::uint8_t colors[16];
            float* aNormal = count % 2 ? normals : nullptr;
            std::uint8_t* aColor = count % 3 ? colors : nullptr;
            ASSERT_TRUE(payload.GetPointDrawData(4, points, aNormal, aColor));
            EXPECT_TRUE(check(&arrays, 4, points, aNormal, aColor));
            EXPECT_TRUE(payload.AccessRawPointDrawData(count, &arrays, check));
            EXPECT_EQ(hook.TakeCalls(), 0);
            // The local buffers hold four points, so this refusal has to come before anything is
            // copied.
            EXPECT_TRUE(hook.Refused(payload.GetPointDrawData(count + 1, points, aNormal, aColor)));
            EXPECT_TRUE(hook.Refused(payload.AccessRawPointDrawData(count + 1, &arrays, check)));
            // Drawing must not have brought an evicted payload back.
            EXPECT_EQ(payload.IsInMemory(), inMemory);
            // On the second pass the payload is already evicted, and evicting it again must still
            // succeed.
            ASSERT_TRUE(payload.Inactivate());
        }
    }
}

TEST(PointStore, WorksWithASingleResidentPayload) {
    const ScratchFolder folder;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
    const auto owner = OzmTgOutOfCoreManager::GetEmptyManagerKey(1);
    AssertHook hook;
    // Both stores go through the same steps and must end up equal, although the first shares a
    // manager that keeps one payload in memory.
    OzmTgMospt swapped(true, true, kUnitCube, owner.GetKey()), plain(true, true, kUnitCube, 0);
    std::vector<std::uint32_t> found[2];
    for (OzmTgMospt* pStore : {&swapped, &plain}) {
        Fill(*pStore, RandomPoints(50));
        ASSERT_TRUE(pStore->AttachData(0, OZM_ADDITIONAL_DATA_TYPE_TINY) && pStore->SetTinyData(7, 0, 7));
        ASSERT_TRUE(pStore->UpdataSearchTree() && pStore->RemovePoint(3) && pStore->UpdateMospt());
        // The comparison serves as index: found[0] belongs to the swapped store, found[1] to the
        // plain one.
        ASSERT_TRUE(pStore->GetNeighboringPoint(kUnitCube[0], 0.9f, found[pStore == &plain]));
        EXPECT_TRUE(pStore->IsValid());
    }
    EXPECT_TRUE(swapped.IsSameData(plain));
    EXPECT_EQ(found[0], found[1]);
    EXPECT_EQ(hook.TakeCalls(), 0);
}

#ifndef _WIN32
/// The descriptors that hold files of the folder. A swap file has no name once it is open.
std::vector<int> OpenFilesIn(const std::string& folder) {
    std::vector<int> files;
    const std::unique_ptr<DIR, int (*)(DIR*)> descriptors(opendir("/proc/self/fd"), closedir);
    // Without /proc the pointer is null and the list stays empty, which the callers notice because
    // they then find no record.
    while (const dirent* entry = descriptors ? readdir(descriptors.get()) : nullptr) {
        char target[4096];
        const ssize_t length = readlink((std::string("/proc/self/fd/") + entry->d_name).c_str(), target, 4095);
        // The link text is not null-terminated, so its length is passed on. Entries that are no
        // links, such as the dots, give -1 and never reach the number conversion. The added slash
        // keeps out folders whose names merely begin alike.
        if (length > 0 && std::string(target, length).starts_with(folder + '/'))
            files.push_back(std::stoi(entry->d_name));
    }
    return files;
}

template <class T>
std::string BytesOf(std::initializer_list<T> values) {
    // Copies the values as they lie in memory, in native byte order. Callers name T explicitly,
    // because its size decides the layout.
    std::string bytes;
    for (const T value : values) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    return bytes;
}

// Another hand cuts the swap file under points that were drawn from it before. The view made then would reach past the
// file's end, so drawing refuses as reading does, instead of handing it out.
TEST(PointStore, DrawsNoPointsFromASwapFileCutUnderThem) {
    const ScratchFolder folder;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
    const auto owner = OzmTgOutOfCoreManager::GetEmptyManagerKey(1);
    AssertHook hook;
    OzmTgMosptNodePointData payload(owner.GetKey());
    payload.ModifyArrays().m_vPoint.assign(3 * 1000, 0.25f);
    payload.ModifyWork().resize(1000);
    ASSERT_TRUE(payload.Inactivate());
    // Reads the last coordinate of the thousandth point, so a draw succeeds only when the whole
    // array can be reached.
    const auto draw = [](void*, std::uint32_t, float* aPoint, float*, std::uint8_t*) { return aPoint[2999] == 0.25f; };
    ASSERT_TRUE(payload.AccessRawPointDrawData(1000, nullptr, draw));

    // The cut leaves the record's head, and so the record, in the file, and the points past its end.
    const std::string points = BytesOf<float>({0.25f, 0.25f, 0.25f, 0.25f});
    bool cut = false;
    for (const int file : OpenFilesIn(folder.Path())) {
        std::string content(static_cast<std::size_t>(lseek(file, 0, SEEK_END)), '\0');
        ASSERT_EQ(pread(file, content.data(), content.size(), 0), static_cast<ssize_t>(content.size()));
        const std::size_t at = content.find(points);
        if (at == std::string::npos) continue;
        // Four floats remain of the 12000 bytes of coordinates.
        ASSERT_EQ(ftruncate(file, static_cast<off_t>(at + 16)), 0);
        cut = true;
    }
    ASSERT_TRUE(cut);
    EXPECT_EQ(FailureOf([&] { payload.AccessRawPointDrawData(1000, nullptr, draw); }), "fail to get view.");
}

TEST(PointStore, RefusesASwappedGridThatItsSwapFileChanged) {
    using Index = std::vector<std::uint32_t>;
    // The grid's record: the three counts, the sorted index, the cell ends and the planes.
    const std::string record = BytesOf<std::uint64_t>({3, 2, 3}) + BytesOf<std::uint32_t>({2, 0, 1, 1, 3}) +
                               BytesOf<float>({0.5f, 0.5f, 0.5f});
    const struct {
        const char* damage;
        std::string bytes;
    } cases[] = {
        {"none", record},
        {"an index beyond the points", record.substr(0, 24) + BytesOf<std::uint32_t>({7}) + record.substr(28)},
        {"an index twice", record.substr(0, 24) + BytesOf<std::uint32_t>({0}) + record.substr(28)},
        {"a cell end beyond the points", record.substr(0, 40) + BytesOf<std::uint32_t>({4}) + record.substr(44)},
        {"counts that share the same bytes out otherwise", BytesOf<std::uint64_t>({2, 3, 3}) + record.substr(24)},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.damage);
        const ScratchFolder folder;
        OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
        const auto owner = OzmTgOutOfCoreManager::GetEmptyManagerKey(1);
        AssertHook hook;
        OzmTgMosptNodeSearchData grid(owner.GetKey()), other(owner.GetKey());
        grid.ModifySearchIndex() = {2, 0, 1};
        grid.ModifySearchDivIndex() = {1, 3};
        grid.ModifyDivXYZ() = {0.5f, 0.5f, 0.5f};
        other.ModifySearchIndex() = {0};  // Only one stays in memory: the grid goes to the swap file.

        bool found = false;
        for (const int file : OpenFilesIn(folder.Path())) {
            std::string content(static_cast<std::size_t>(lseek(file, 0, SEEK_END)), '\0');
            ASSERT_EQ(pread(file, content.data(), content.size(), 0), static_cast<ssize_t>(content.size()));
            const std::size_t at = content.find(record);
            if (at == std::string::npos) continue;
            ASSERT_EQ(pwrite(file, damage.bytes.data(), damage.bytes.size(), static_cast<off_t>(at)),
                      static_cast<ssize_t>(damage.bytes.size()));
            found = true;
        }
        ASSERT_TRUE(found);
        // The first case writes the same bytes back, which shows that the overwriting itself does
        // not cause a refusal.
        const bool undamaged = damage.bytes == record;
        // A refused record reads as empty arrays and raises an assertion, never as partly usable
        // data.
        EXPECT_EQ(grid.GetSearchIndex(), undamaged ? Index({2, 0, 1}) : Index());
        EXPECT_EQ(grid.GetSearchDivIndex(), undamaged ? Index({1, 3}) : Index());
        EXPECT_EQ(hook.TakeCalls() > 0, !undamaged);
    }
}
#endif

TEST(OctreeNode, DividesOnlyBeforeItsFirstUpdate) {
    AssertHook hook;
    const float center[3] = {0.5f, 0.5f, 0.5f};
    OzmTgMosptNode node(-1, false, false, kUnitCube, 0);
    for (std::uint32_t count = 1; count <= 10001; ++count) {
        bool full;
        node.AddPoint(center, nullptr, nullptr, &full, nullptr);
        // The node reports full with the point that exceeds 10000, and still takes that point.
        ASSERT_EQ(full, count == 10001);
    }
    OzmTgMosptNode* children[8];
    ASSERT_TRUE(node.DivideToChild(0, children));
    // The caller owns the children from here on.
    const std::vector<std::unique_ptr<OzmTgMosptNode>> owned(children, children + 8);
    // Once divided, the node has no points of its own. Asking for draw data is then a plain false,
    // while asking for the raw points is a refusal.
    EXPECT_FALSE(node.GetPointDrawData(1, nullptr, nullptr, nullptr));
    EXPECT_EQ(hook.TakeCalls(), 0);
    EXPECT_TRUE(hook.Refused(node.GetPoint()));

    ASSERT_TRUE(children[0]->UpdateMospt());
    // The centre lies on all three dividing planes, so every point goes to the lower child on each
    // axis, child 0.
    EXPECT_EQ(children[0]->GetPointNum(), 10001u);
    OzmTgMosptNode* grandchildren[8];
    EXPECT_TRUE(hook.Refused(children[0]->DivideToChild(1, grandchildren)));

    // Of identical points, the six coarse levels hold one each.
    ASSERT_TRUE(node.UpdateDrawPointData(children, false, false));
    OzmTgLevelTable levels;
    node.GetRadiusLastIndex(levels.data());
    EXPECT_EQ(levels.back().second, 6u);
    EXPECT_FLOAT_EQ(levels.front().first, 1.5f);
}

}  // namespace
}  // namespace ozn::test
