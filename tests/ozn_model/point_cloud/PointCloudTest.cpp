/*
 * Edits, clones, transforms, saves and visits point clouds, and compares them with plain lists,
 * rebuilt clouds or hand-computed values. Most changes to points wait until UpdatePointCloud or a
 * transform applies them, and this may renumber the points. The tests therefore recognise a point
 * by its colour, which holds its id in the input. An AssertHook tells calls that are refused with
 * an assertion from those that merely return false, and its count of calls must end at zero where
 * nothing else should assert.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ozn/model/point_cloud/OzmTgMultiMosptCreator.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "support/ArchiveBytes.h"
#include "support/AssertHook.h"
#include "support/TestCloud.h"

namespace ozn::test {
namespace {

using CloudPtr = std::unique_ptr<OzmPointCloud>;
using Matrix = std::array<double, 16>;

// The translation is in elements 12 to 14, so points are multiplied as rows from the left.
Matrix Shift(double x) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1}; }

// The caller owns the clone, which the smart pointer takes over here.
CloudPtr Clone(OzmPointCloud& cloud) { return CloudPtr(static_cast<OzmPointCloud*>(cloud.CreateClone())); }

/// Returns whether the cloud stayed the same object.
bool Transform(CloudPtr& cloud, const Matrix& matrix) {
    auto* pResult = static_cast<OzmPointCloud*>(cloud->Transform(1e-12, matrix.data()));
    EXPECT_NE(pResult, nullptr);
    // When the cloud was changed in place the result is the pointer already owned, and resetting
    // to it would delete it. A null result counts as unchanged, so the old cloud stays usable
    // after the reported failure.
    if (!pResult || pResult == cloud.get()) return true;
    cloud.reset(pResult);
    return false;
}

ByteVector Save(const OzmPointCloud& cloud) {
    return StoreBare([&](OzmArchive& ar) { ar << cloud; });
}

CloudPtr Load(const ByteVector& bytes) {
    auto cloud = std::make_unique<OzmPointCloud>();
    LoadBare(bytes, [&](OzmArchive& ar) { ar >> *cloud; });
    return cloud;
}

// Reads the four colour bytes as one number, the counterpart of ColorOf.
std::uint32_t IdAt(const OzmPointCloud& cloud, std::uint64_t index) {
    std::uint32_t id = 0;
    cloud.GetColor(index, reinterpret_cast<std::uint8_t*>(&id));
    return id;
}

// Returns the fallback when there is no value, and otherwise copies the bytes over it, so the
// pointer need not be aligned.
std::int32_t NumberOr(const void* pValue, std::int32_t unset) {
    if (pValue) std::memcpy(&unset, pValue, sizeof unset);
    return unset;
}

/// Visits the points with x above a limit.
class HalfSpace : public OzmPointCloud::OzmTgPointEditor {
public:
    using OzmTgPointEditor::ModifyPointCloud;

    HalfSpace(float limit, std::function<bool(std::uint64_t)> visit) : m_limit(limit), m_visit(std::move(visit)) {}

    std::int32_t OnCheckMMBox(const float box[2][3]) override {
        // Gives -1 for a box wholly outside, 1 for one wholly inside and 0 for one that has to be
        // checked point by point. With limit 0.25, x from 0 to 0.25 gives -1, 0.5 to 0.75 gives 1
        // and 0.2 to 0.5 gives 0. The comparisons must agree with OnCheckPoint, where a point on
        // the limit is outside.
        return box[1][0] <= m_limit ? -1 : box[0][0] > m_limit;
    }
    std::int32_t OnCheckPoint(const float point[3]) override {
        ++pointsChecked;
        return point[0] > m_limit;
    }
    // Zero means carry on, so the visitor's answer is inverted: true continues and false ends the
    // visit.
    std::int32_t OnDoForPoint(std::uint64_t index) override { return !m_visit(index); }

    std::size_t pointsChecked = 0;

private:
    float m_limit;
    std::function<bool(std::uint64_t)> m_visit;
};

/// A cloud beside a plain list of what it should hold. Each point's colour is its id.
class ModelledCloud {
public:
    ModelledCloud(const std::vector<CloudPoint>& points, bool normals) : m_normals(normals) {
        ListReader reader(points, normals, true);
        reader.orgIndices = true;
        reader.runLength = 3000;
        cloud = MakeCloud(reader);
        // The position in this list is the id, so entries are never erased; a removed point is
        // only marked as no longer alive.
        for (const CloudPoint& point : points) m_model.push_back({point});
        EXPECT_TRUE(cloud->AttachData("number", OZM_ADDITIONAL_DATA_TYPE_INT32, &m_key));
        // Size 0 stands for tiny values, which are read and written with the WorkTinyData calls.
        EXPECT_TRUE(cloud->AttachWorkData("scratch", 0, &m_workKey));
    }

    // Makes at most this many edits, as picks that hit a removed or moved point are skipped.
    void Edit(int count) {
        for (int i = 0; i < count; ++i) {
            // Half of the edits go to the sparse leaves at the start.
            const std::uint64_t index = m_random() % std::min<std::uint64_t>(cloud->GetPointNum(), i % 2 ? 400 : ~0u);
            const std::uint32_t id = IdAt(*cloud, index);
            // Indices stay valid until the update, so a removed or moved point can be picked
            // again. Moving such a point is refused with an assertion, which would upset the final
            // count.
            if (!m_model[id].alive || m_model[id].moved) continue;
            ASSERT_TRUE(EditOne(index, m_model[id]));
        }
    }

    void Update() {
        ASSERT_TRUE(cloud->UpdatePointCloud());
        for (Entry& entry : m_model) entry.moved = false;
    }

    void Copy() {
        cloud = Clone(*cloud);
        // A clone keeps values and work values but starts with its flags cleared.
        for (Entry& entry : m_model) entry.flag = false;
    }

    bool ShiftBy(double x) {
        for (Entry& entry : m_model) {
            // Adds in double and rounds once, because Verify compares coordinates exactly.
            entry.point[0] = static_cast<float>(entry.point[0] + x);
            // The transform applies waiting moves and clears the flags, so no separate update is
            // needed before Verify.
            entry.flag = entry.moved = false;
        }
        return Transform(cloud, Shift(x));
    }

    // Needs a cloud without waiting edits: an entry still marked as moved differs from what is
    // read back. Call Update or ShiftBy after the last Edit.
    void Verify() const {
        ASSERT_TRUE(cloud->IsValid());
        std::vector<Entry> unseen = m_model;
        for (std::uint64_t index = 0; index < cloud->GetPointNum(); ++index) {
            const std::uint32_t id = IdAt(*cloud, index);
            Entry actual{PointAt(*cloud, index), NumberOr(cloud->GetData(index, m_key), -1),
                         cloud->GetWorkTinyData(index, m_workKey), cloud->GetFlag(index, 31)};
            // An id outside the list throws, and an id that was already seen or removed fails
            // because its entry is not alive.
            ASSERT_TRUE(actual == unseen.at(id)) << "point " << id;
            unseen[id].alive = false;
            CloudPoint normal;
            ASSERT_TRUE(!m_normals ||
                        (cloud->GetNormal(index, normal.data()) && std::abs(normal[0] - NormalOf(id)[0]) < 1e-6f));
        }
        // Whatever is still alive here was expected but never met in the cloud.
        ASSERT_TRUE(std::none_of(unseen.begin(), unseen.end(), [](const Entry& entry) { return entry.alive; }));
    }

    CloudPtr cloud;

private:
    // The order of the fields matters, as entries are also built from plain value lists. Every
    // field takes part in the comparison; -1 stands for a value that was never set.
    struct Entry {
        bool operator==(const Entry&) const = default;

        CloudPoint point;
        std::int32_t number = -1;
        char tiny = -1;
        bool flag = false;
        bool alive = true;
        bool moved = false;
    };

    bool EditOne(std::uint64_t index, Entry& entry) {
        const auto number = static_cast<std::int32_t>(m_random() % 100);
        // Half of the targets lie close together near the origin and half are spread wider, so
        // moves and additions reach both full and sparse leaves.
        const CloudPoint somewhere = RandomPoint(m_random, number < 50 ? 0.2f : 1.3f);
        // The values 5 and 6 both add a point, so additions are twice as frequent as any other
        // edit.
        switch (m_random() % 7) {
            case 0:
                entry.alive = false;
                return cloud->RemovePoint(index);
            case 1:
                // A moved point keeps its number and tiny value but loses its flag.
                entry = {somewhere, entry.number, entry.tiny, false, true, true};
                return cloud->MovePoint(index, somewhere.data());
            case 2:
                return cloud->SetFlag(index, 31, entry.flag = !entry.flag);
            case 3:
                return cloud->SetWorkTinyData(index, m_workKey, entry.tiny = static_cast<char>(number));
            case 4:
                return cloud->SetData(index, m_key, &(entry.number = number));
            default: {
                // Must be read before the entry is appended, so that the new point's colour is the
                // position of its own entry.
                const auto id = static_cast<std::uint32_t>(m_model.size());
                OzmPointCloud::TgPointData values;
                // Odd numbers are passed along with the new point. Even ones are left out, and the
                // point must then read as unset.
                if (number % 2) values.AddData(m_key, -1, &number);
                m_model.push_back({somewhere, number % 2 ? number : -1});
                return cloud->AddPoint(somewhere.data(), NormalOf(id).data(), ColorOf(id).data(), &values);
            }
        }
    }

    bool m_normals;
    std::mt19937 m_random{1};
    std::vector<Entry> m_model;
    std::uint32_t m_key = 0;
    std::uint32_t m_workKey = 0;
};

TEST(PointCloud, KeepsValuesAndFlagsWithTheirPointsThroughEditsClonesAndTransforms) {
    for (const bool normals : {false, true}) {
        AssertHook hook;
        ModelledCloud subject(RandomPoints(200), normals);
        for (int round = 0; round < 12; ++round) {
            subject.Edit(80);
            // Rounds 3, 7 and 11 transform, and rounds 1, 5 and 9 clone after an update.
            if (round % 4 == 3) {
                // With the edits still pending.
                const bool far = round == 7;
                // The cloud is expected to stay the same object only for the small shift without
                // normals. A shift by 5 or the presence of normals yields a new one.
                EXPECT_EQ(subject.ShiftBy(far ? 5 : 0.01), !normals && !far);
            } else {
                subject.Update();
            }
            if (round % 4 == 1) subject.Copy();
            ASSERT_NO_FATAL_FAILURE(subject.Verify()) << round;
        }
        EXPECT_EQ(hook.TakeCalls(), 0);
    }
}

TEST(PointCloud, KeepsValuesWithPointsThatChangeLeaves) {
    AssertHook hook;
    ModelledCloud subject(CrowdedPoints(3), true);
    subject.Edit(600);
    subject.Update();
    subject.Verify();
    subject.Copy();
    subject.Verify();
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(PointCloud, SwappingChangesNoStoredByte) {
    const ScratchFolder folder;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
    AssertHook hook;
    // Both runs start from the same points and the same seed and so make identical edits; any
    // difference in the bytes comes from swapping.
    const auto script = [](bool swap) {
        OzmPointCloud::SetEnableOutOfCore(swap);
        // Declared before the subject, so it runs after the subject is destroyed, and also if an
        // exception leaves the script.
        const OzuScopeExit restore([] { OzmPointCloud::SetEnableOutOfCore(false); });
        ModelledCloud subject(CrowdedPoints(6), true);
        for (int round = 0; round < 2; ++round) {
            subject.Edit(200);
            subject.Update();
        }
        return Save(*Load(Save(*subject.cloud)));
    };
    EXPECT_TRUE(script(true) == script(false));
    EXPECT_EQ(hook.TakeCalls(), 0);
    // By now the clouds of both runs are gone and must have taken their swap files with them.
    EXPECT_TRUE(folder.IsEmpty());
}

TEST(PointCloud, BuildsFromSwappedBlocks) {
    const ScratchFolder folder;
    OzmTgOutOfCoreManager::SetOutOfCoreFileBase(folder.Path().c_str());
    OzmTgMultiMosptCreator::SetEnableOutOfCore(true);
    const OzuScopeExit restore([] { OzmTgMultiMosptCreator::SetEnableOutOfCore(false); });
    // No two of these runs fit one block, and there is one more of them than stay in memory.
    ListReader reader(RandomPoints(4 * 32769));
    reader.runLength = 32769;
    // The cloud stores its points in a different order than the reader, so totals are compared.
    // Adding floats in double leaves enough spare digits for the order not to show.
    const auto sum = [](const std::vector<CloudPoint>& points) {
        double total = 0;
        for (const CloudPoint& point : points) total += point[0];
        return total;
    };
    EXPECT_EQ(sum(PointsOf(*MakeCloud(reader))), sum(reader.points));
}

TEST(PointCloud, RefreshesTheSamplesAboveEveryKindOfChange) {
    const CloudPtr cloud = MakeCloud(ListReader(CrowdedPoints(3), true, true));
    // Valid for the first two changes. After point 0 is removed the highest index is last - 1,
    // which is the point that the final change moves.
    const std::uint64_t last = cloud->GetPointNum() - 1;
    const std::function<bool()> changes[] = {
        [&] { return cloud->SetColor(0, ColorOf(99999).data()); },
        [&] {
            return cloud->SetNormal(last - 1000, CloudPoint{0, 0, 1}.data());
        },
        [&] { return cloud->RemovePoint(0); },
        [&] {
            return cloud->MovePoint(last - 1, CloudPoint{-0.5f, 0, 0}.data());
        },
    };
    for (const auto& change : changes) {
        ASSERT_TRUE(change() && cloud->UpdatePointCloud());
        // A loaded cloud rebuilds all of its samples in its first update.
        const ByteVector bytes = Save(*cloud);
        const CloudPtr rebuilt = Load(bytes);
        ASSERT_TRUE(rebuilt->UpdatePointCloud());
        // The update after a single change must therefore have refreshed every sample that a
        // complete rebuild would alter.
        EXPECT_TRUE(Save(*rebuilt) == bytes);
    }
}

TEST(PointCloud, DividesALeafWhenAPointArrivesBeyondTenThousand) {
    // All points coincide, so every division sends them into the same child and adds eight nodes:
    // one division gives 9 and two give 17. The hundred surplus points of the last case yield only
    // ten divisions, 1 + 10 * 8 = 81, so the depth is limited.
    for (const auto& [points, nodes] : {std::pair{10000u, 1u}, {10001, 9}, {10002, 17}, {10100, 81}}) {
        EXPECT_EQ(PartsOf(*MakeCloud(ListReader(std::vector<CloudPoint>(points, {1, 2, 3})))).size(), nodes);
    }
}

TEST(PointCloud, NumbersLeavesInTheOrderOfTheirMaking) {
    // The upper corner fills up first, so its leaves precede those of the lower one.
    std::vector<CloudPoint> points = RandomPoints(2 * 10002);
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (float& x : points[i]) x += i < 10002 ? 1.001f : -0.001f;
    }
    // Falls into neither of the two crowded corners and comes last, yet ends up at index 0.
    points.push_back({1.5f, 0.5f, 0.5f});
    const CloudPtr cloud = MakeCloud(ListReader(points));
    // The root and both crowded corners are divided: 1 + 3 * 8 nodes.
    ASSERT_EQ(PartsOf(*cloud).size(), 25u);
    EXPECT_EQ(PointAt(*cloud, 0), points.back());
    // Index 0 is the lone point, so the 10002 points of the upper corner take the indices 1 to
    // 10002 and the lower corner starts at 10003.
    EXPECT_GT(PointAt(*cloud, 10002)[0], 1);
    EXPECT_LT(PointAt(*cloud, 10003)[0], 1);

    std::vector<std::uint64_t> firstIndices;
    OzmTgPointArrayIt leaf = PartsOf(*cloud)[0];
    // Stepping on from the root passes over nodes without a store. Of the 25 nodes 3 are divided,
    // which leaves 22 leaves.
    while ((++leaf).IsMosptNodeWithMospt()) {
        EXPECT_TRUE(cloud->ConvertArrayItExpToUniqueIndex(leaf, 0, firstIndices.emplace_back()));
    }
    EXPECT_EQ(firstIndices.size(), 22u);
    EXPECT_TRUE(std::is_sorted(firstIndices.begin(), firstIndices.end()));
    // The iterator has run past the last leaf here, and the conversion must say so.
    EXPECT_FALSE(cloud->ConvertArrayItExpToUniqueIndex(leaf, 0, firstIndices[0]));
}

TEST(PointCloud, BuildsInTheReadersBoxUnlessPointsLieOutsideIt) {
    using Box = std::array<CloudPoint, 2>;
    // Without a box, the cube is centred on the points and half as wide as their longest extent, 4
    // / 2. The flat box from 0 to 4 is kept although (4, 2, 1) lies outside it, since the cube
    // around it reaches 2 in y and z. The box from -2 to 1 is widened to hold x = 4, which gives
    // extent 6, half 3 and centre x = 1.
    const struct {
        std::optional<Box> box;
        CloudPoint center;
        float half;
    } cases[] = {{{}, {2, 1, 0.5f}, 2},
                 {Box{{{-4, -4, -4}, {4, 4, 4}}}, {0, 0, 0}, 4},
                 {Box{{{0, 0, 0}, {4, 0, 0}}}, {2, 0, 0}, 2},
                 {Box{{{-2, 0, 0}, {1, 1, 1}}}, {1, 1, 0.5f}, 3},
                 // A box that names no number is none.
                 {Box{{{0, 0, 0}, {NAN, 4, 4}}}, {2, 1, 0.5f}, 2}};
    for (const auto& c : cases) {
        ListReader reader({{0, 0, 0}, {4, 2, 1}});
        reader.box = c.box;
        // Hands over the points one by one, so a later point can still turn out to lie beyond what
        // came before.
        reader.runLength = 1;
        const CloudPtr cloud = MakeCloud(reader);
        CloudPoint center;
        float radius;
        ASSERT_TRUE(cloud->GetCenter(PartsOf(*cloud)[0], center.data()) &&
                    cloud->GetRadius(PartsOf(*cloud)[0], &radius));
        EXPECT_EQ(center, c.center);
        // The radius is that of the sphere through the corners of the cube.
        EXPECT_FLOAT_EQ(radius, c.half * std::sqrt(3.0f));
    }
}

TEST(PointCloud, StartsEmptyAndGrowsThroughTheContainerInterface) {
    AssertHook hook;
    OzmPointCloud cloud;
    float box[2][3];
    // An empty cloud answers this and the clone quietly, but treats the four calls further down as
    // misuse.
    EXPECT_FALSE(cloud.GetMMBox(box));
    EXPECT_EQ(Clone(cloud)->GetPointNum(), 0u);
    EXPECT_EQ(hook.TakeCalls(), 0);
    std::uint32_t key;
    ListReader nothing({});
    EXPECT_TRUE(hook.Refused(cloud.IsValid()));
    EXPECT_TRUE(hook.Refused(cloud.AttachData("a", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &key)));
    EXPECT_TRUE(hook.Refused(cloud.AttachWorkData("a", 4, &key)));
    EXPECT_TRUE(hook.Refused(cloud.CreatePointCloud(&nothing)));

    for (const double x : {3.0, 1.0, 2.0, 7.0}) cloud.AddPoint(_qh_vec{x, 0, 0});
    _qh_vec points[3];
    // Returns the total of 4 although the array has room for 3 and receives no more than that.
    EXPECT_EQ(cloud.GetAllPoint(3, points), 4u);
    EXPECT_EQ(points[2].x, PointAt(cloud, 2)[0]);
    EXPECT_EQ(cloud.GetRequiredIndexSizeForNoxInternalUse(), 3);
    EXPECT_TRUE(cloud.IsValid());

    // The indices do not shift while removals wait, so counting upwards reaches every point.
    for (std::uint64_t index = 0; index < 4; ++index) ASSERT_TRUE(cloud.RemovePoint(index));
    ASSERT_TRUE(cloud.UpdatePointCloud());
    // Refused on the cloud that never had a point, but allowed on one that had points and lost
    // them all; the clone keeps the key too.
    ASSERT_TRUE(cloud.AttachData("a", OZM_ADDITIONAL_DATA_TYPE_FLOAT, &key));
    EXPECT_TRUE(Clone(cloud)->GetDataKey("a", &key));
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(PointCloud, RefusedEditsChangeNothing) {
    const CloudPtr cloud = MakeCloud(ListReader(RandomPoints(5), true));
    AssertHook hook;
    const CloudPoint p{0.5f, 0.5f, 0.5f};
    ListReader reader({p});
    // Leaves one move and one removal waiting, which the first two refusals run into.
    ASSERT_TRUE(cloud->MovePoint(0, p.data()) && cloud->RemovePoint(1));
    EXPECT_TRUE(hook.Refused(cloud->MovePoint(0, p.data())));
    EXPECT_TRUE(hook.Refused(cloud->MovePoint(1, p.data())));
    EXPECT_TRUE(hook.Refused(cloud->MovePoint(2, nullptr)));
    EXPECT_TRUE(hook.Refused(cloud->RemovePoint(5)));
    // The cloud has normals, so a new point must bring one. It has no colours, which is why
    // setting one is refused below.
    EXPECT_TRUE(hook.Refused(cloud->AddPoint(p.data(), nullptr, nullptr, nullptr)));
    // Flag 0 is refused just like 32, while other tests set flags 1 and 31.
    EXPECT_TRUE(hook.Refused(cloud->SetFlag(2, 0, true)));
    EXPECT_TRUE(hook.Refused(cloud->SetFlag(2, 32, true)));
    EXPECT_TRUE(hook.Refused(cloud->SetColor(2, ColorOf(0).data())));
    EXPECT_TRUE(hook.Refused(cloud->CreatePointCloud(&reader)));
    // A missing normal returns false without an assertion, unlike the calls above.
    EXPECT_FALSE(cloud->SetNormal(2, nullptr));
    ASSERT_TRUE(cloud->UpdatePointCloud());
    // Five points less the one removal: the refused calls neither added nor removed anything.
    EXPECT_EQ(cloud->GetPointNum(), 4u);
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(PointCloud, ANewPointInheritsNoValues) {
    CloudPtr cloud = MakeCloud(ListReader(RandomPoints(1)));
    const CloudPoint p{};
    std::uint32_t key;
    ASSERT_TRUE(cloud->AttachData("a", OZM_ADDITIONAL_DATA_TYPE_TINY, &key) && cloud->SetTinyData(0, key, 1));
    ASSERT_TRUE(cloud->RemovePoint(0) && cloud->UpdatePointCloud());
    cloud->AddPoint(_qh_vec{});
    // The new point takes index 0, where the removed one had the value 1, and must not find that
    // value there.
    EXPECT_EQ(cloud->GetTinyData(0, key), -1);

    // Saving drops a waiting point, but not its values.
    OzmPointCloud::TgPointData values;
    values.AddData(key, 2, nullptr);
    ASSERT_TRUE(cloud->AddPoint(p.data(), nullptr, nullptr, &values));
    cloud = Load(Save(*cloud));
    cloud->AddPoint(_qh_vec{});
    ASSERT_EQ(cloud->GetPointNum(), 2u);
    // An unset tiny value reads as -1, so the sum of -2 stands for two unset points, whichever
    // index each of them has.
    EXPECT_EQ(cloud->GetTinyData(0, key) + cloud->GetTinyData(1, key), -2);
}

TEST(PointCloud, ReusesKeysAndClonesValuesByName) {
    const CloudPtr cloud = MakeCloud(ListReader(RandomPoints(1)));
    AssertHook hook;
    const std::int32_t number = 7;
    std::uint32_t key;
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(cloud->AttachData(name, OZM_ADDITIONAL_DATA_TYPE_INT32, &key) && cloud->SetData(0, key, &number));
        ASSERT_TRUE(cloud->AttachWorkData(name, 4, &key) && cloud->SetWorkData(0, key, &number));
    }
    EXPECT_TRUE(hook.Refused(cloud->AttachData("b", OZM_ADDITIONAL_DATA_TYPE_INT32, &key)));
    // The refused call still reports the key that the name already has; before it the variable
    // held 2.
    EXPECT_EQ(key, 1u);
    ASSERT_TRUE(cloud->DetachData(1) && cloud->DetachWorkData(0) && cloud->DetachWorkData(1));
    EXPECT_TRUE(hook.Refused(cloud->DetachData(1)));
    // Detached work data is kept under this name, ready to be reused for the same size.
    EXPECT_TRUE(cloud->GetWorkDataKey("OZM_TG_WORK_DATA_CACHE_SIZE_4", &key));

    const CloudPtr clone = Clone(*cloud);
    ASSERT_TRUE(clone->GetDataKey("c", &key));
    // The clone closes the gaps: "c" moves from key 2 to 1 among the data and from 2 to 0 among
    // the work data, whose cached slots are not copied.
    EXPECT_EQ(key, 1u);
    EXPECT_EQ(NumberOr(clone->GetData(0, key), -1), 7);
    ASSERT_TRUE(clone->GetWorkDataKey("c", &key));
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(NumberOr(clone->GetWorkData(0, key), -1), 7);

    ASSERT_TRUE(cloud->AttachData("d", OZM_ADDITIONAL_DATA_TYPE_DOUBLE, &key));
    EXPECT_EQ(key, 1u);
    ASSERT_TRUE(cloud->AttachWorkData("wider", 8, &key));
    // The cached slots 0 and 1 are for 4 bytes and cannot serve 8, so a new slot is opened. The
    // next request, for 4 bytes, gets slot 0 back with its old value cleared.
    EXPECT_EQ(key, 3u);
    ASSERT_TRUE(cloud->AttachWorkData("same size", 4, &key));
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(cloud->GetWorkData(0, key), nullptr);
    EXPECT_TRUE(cloud->SetKeepWorkDataAsCache(false));
    // With caching off, a detached slot is free for any size, so key 2 changes from 4 bytes to 16.
    ASSERT_TRUE(cloud->DetachWorkData(2) && cloud->AttachWorkData("any size", 16, &key));
    EXPECT_EQ(key, 2u);
    EXPECT_EQ(hook.TakeCalls(), 0);
}

TEST(PointCloud, VisitsARegionAndSkipsWhatLiesOutside) {
    const CloudPtr cloud = MakeCloud(ListReader(CrowdedPoints(3)));
    // The second point lies in the cube that its leaf grew for the first, but beyond the root's sphere.
    for (const CloudPoint& point : {CloudPoint{3, 1, 1}, CloudPoint{2.9f, 1.9f, 1.9f}}) {
        ASSERT_TRUE(cloud->AddPoint(point.data(), nullptr, nullptr, nullptr));
    }
    ASSERT_TRUE(cloud->UpdatePointCloud());
    float radius;
    ASSERT_TRUE(cloud->GetRadius(PartsOf(*cloud)[0], &radius));
    // Measured from (0.5, 0.5, 0.5) to the second point, (2.9, 1.9, 1.9). That is about 3.11,
    // while the first point is only about 2.60 away.
    EXPECT_FLOAT_EQ(radius, std::sqrt(2.4f * 2.4f + 2 * 1.4f * 1.4f));

    const std::vector<CloudPoint> points = PointsOf(*cloud);
    for (const float limit : {-9.0f, 0.3f, 9.0f}) {
        std::vector<bool> expected, visited(points.size());
        for (const CloudPoint& point : points) expected.push_back(point[0] > limit);
        // Returns false on a second visit to the same point, which ends the visit and makes
        // DoForPoint fail.
        HalfSpace editor(limit, [&](std::uint64_t index) { return !visited[index] && (visited[index] = true); });
        // Visiting through a const cloud leaves ModifyPointCloud null, so the editor gets no way
        // to change it.
        EXPECT_TRUE(std::as_const(*cloud).DoForPoint(&editor));
        EXPECT_TRUE(visited == expected);
        // For the limits -9 and 9 the boxes decide everything and no point is checked. For 0.3 the
        // checks stay within the leaves that the limit cuts through.
        EXPECT_LT(editor.pointsChecked, limit == 0.3f ? 300u : 1u);
        EXPECT_EQ(editor.ModifyPointCloud(), nullptr);
    }
}

TEST(PointCloud, CannotBeRenumberedDuringAVisit) {
    const CloudPtr cloud = MakeCloud(ListReader(RandomPoints(6), true));
    const ByteVector bytes = Save(*cloud);
    AssertHook hook;
    HalfSpace editor(-1, [&](std::uint64_t) {
        EXPECT_TRUE(hook.Refused(cloud->UpdatePointCloud()));
        EXPECT_TRUE(hook.Refused(cloud->UpdateNormal(CloudPoint{0, 0, 1}.data())));
        EXPECT_TRUE(hook.Refused(cloud->Transform(1e-12, Shift(9).data())));
        // Loading into the visited cloud throws, and the exception passes out through DoForPoint.
        LoadBare(bytes, [&](OzmArchive& ar) { ar >> *cloud; });
        return true;
    });
    EXPECT_THROW(cloud->DoForPoint(&editor), OzmArchiveException);
    EXPECT_EQ(editor.ModifyPointCloud(), cloud.get());
    // The ban on updates has to end when the exception leaves the visit, or this would be refused
    // as well.
    EXPECT_TRUE(cloud->UpdatePointCloud());
    EXPECT_EQ(Save(*cloud), bytes);

    HalfSpace stopper(-1, [](std::uint64_t) { return false; });
    // A visit that its visitor breaks off counts as a failure and raises an assertion.
    EXPECT_TRUE(hook.Refused(cloud->DoForPoint(&stopper)));
}

TEST(PointCloud, TurnsNormalsAndThrowsWhenOneCollapses) {
    CloudPtr cloud = MakeCloud(ListReader({{1, 0, 0}}, true));
    // A quarter turn about z with scale 2, then a shift by 5 in x: (1, 0, 0) becomes (0, 2, 0) and
    // then (5, 2, 0). The normal is turned too but keeps length 1.
    EXPECT_FALSE(Transform(cloud, {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 5, 0, 0, 1}));
    CloudPoint normal;
    ASSERT_TRUE(cloud->GetNormal(0, normal.data()));
    EXPECT_EQ(PointAt(*cloud, 0), (CloudPoint{5, 2, 0}));
    EXPECT_EQ(normal, (CloudPoint{0, 1, 0}));
    // Flattens y, the direction in which the normal now points, so nothing is left to normalise.
    EXPECT_THROW(Transform(cloud, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), OzuRuntimeError);
}

TEST(PointCloud, TellsAViewerHowManyPointsToDraw) {
    const CloudPtr cloud = MakeCloud(ListReader(CrowdedPoints(1), false, true));
    const std::vector<OzmTgPointArrayIt> parts = PartsOf(*cloud);
    ASSERT_EQ(parts.size(), 9u);
    const OzmTgPointArrayIt &root = parts[0], &leaf = parts[1];
    // The root's levels are laid over the cube around its sphere: their radii are 1.5, 0.75 ... 1.5 / 64.
    EXPECT_EQ(cloud->GetLastIndexToBeDraw(root, 1.6f), -1);
    EXPECT_EQ(cloud->GetLastIndexToBeDraw(root, 1.4f), 1);
    EXPECT_EQ(cloud->GetLastIndexToBeDraw(root, 0.7f), 9);
    // The finest level has radius 1.5 / 64, and the samples suffice down to half of that, 1.5 /
    // 128; the two values lie just on either side.
    EXPECT_TRUE(cloud->IsSufficientDrawDataExist(root, 1.51f / 128));
    EXPECT_FALSE(cloud->IsSufficientDrawDataExist(root, 1.49f / 128));
    // A leaf holds its points themselves, so it suffices even for radius 0.
    EXPECT_TRUE(cloud->IsSufficientDrawDataExist(leaf, 0));
    EXPECT_EQ(cloud->GetLastIndexToBeDraw(leaf, 9), 32);
    EXPECT_EQ(cloud->GetLastIndexToBeDraw(leaf, 0.1f), 73);

    AssertHook hook;
    CloudPoint points[2];
    CloudColor colors[2];
    auto* aPoint = reinterpret_cast<float*>(points);
    auto* aColor = reinterpret_cast<std::uint8_t*>(colors);
    ASSERT_TRUE(cloud->GetPointDrawData(leaf, 2, aPoint, nullptr, aColor));
    EXPECT_EQ(points[1], PointAt(*cloud, 1));
    // Colours must be asked for when the cloud has them. The root is refused because its samples
    // are not a store of its own; AccessRawPointDrawData below reaches them.
    EXPECT_TRUE(hook.Refused(cloud->GetPointDrawData(leaf, 2, aPoint, nullptr, nullptr)));
    EXPECT_TRUE(hook.Refused(cloud->GetPointDrawData(root, 2, aPoint, nullptr, aColor)));

    std::vector<CloudPoint> input = CrowdedPoints(1);
    // Looks up each drawn point in the input through the id in its colour and compares z, so a
    // sample paired with the wrong colour is noticed. No normals may be passed, as the cloud has
    // none.
    const auto colorsMatch = [](void* pInput, std::uint32_t n, float* aXyz, float* aNormal, std::uint8_t* aId) {
        for (std::uint32_t i = 0, id; i < n; ++i) {
            std::memcpy(&id, aId + 4 * i, sizeof id);
            if (static_cast<CloudPoint*>(pInput)[id][2] != aXyz[3 * i + 2]) return false;
        }
        return aNormal == nullptr;
    };
    const auto all = static_cast<std::uint32_t>(cloud->GetLastIndexToBeDraw(root, 0));
    EXPECT_TRUE(cloud->AccessRawPointDrawData(root, all, input.data(), colorsMatch));
}

}  // namespace
}  // namespace ozn::test
