/*
 * Tests how a mesh stores its parts: slots and external references in one section, the 64 local
 * cells that speed up searches, the tree that halves the mesh into parts, and sections that are
 * taken out and put back. Seed spreads points evenly over the sections, two by default or 2, 4, 8
 * by the number of halvings, and places them in order. Expected slots, boxes and cells can
 * therefore be worked out by hand. A part is given as the index of its last section and the number
 * of sections it covers.
 */
#include <gmock/gmock.h>

#include <memory>

#include "ozn/model/polygon/OzmTriangleSet.h"
#include "support/AssertHook.h"
#include "support/MeshOracle.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using Part = OzmTgMultiSectionPart;

std::array<float, 6> BoxOf(const TestMesh& mesh, const Part& part) {
    std::array<float, 6> box = {};
    EXPECT_TRUE(mesh.GetMinMaxBoxForInternalUse(part, box.data()));
    return box;
}

TEST(MeshSection, FreeSlotsAreFoundByAHundredProbesFromTheCursor) {
    TestMesh mesh;
    // 260 points over two sections make 130 each. With the filler in slot 0 that is 131 records,
    // all taken at the start.
    mesh.Seed(std::vector<MeshPoint>(260));
    std::mt19937 random(1);
    std::vector<bool> used(131, true);
    std::size_t cursor = 0;
    for (int step = 0; step < 400; ++step) {
        if (const std::size_t local = 1 + random() % (used.size() - 1); random() % 3 == 0 && used[local]) {
            ASSERT_TRUE(mesh.RemoveVertex(static_cast<std::int64_t>(local)));
            // Removing a vertex moves the cursor onto the freed slot, so a vertex added next
            // reuses it.
            used[cursor = local] = false;
        } else {
            std::size_t expected = used.size();
            // This model predicts the slot. The search wraps to slot 1, never to 0, and stops on
            // the slot it finds. After 100 taken slots it gives up and appends a record, even if a
            // free one lies further on, and the cursor stays where the probing ended.
            for (int probe = 0; probe < 100; ++probe, ++cursor) {
                if (cursor == 0 || cursor >= used.size()) cursor = 1;
                if (used[cursor]) continue;
                expected = cursor;
                break;
            }
            ASSERT_EQ(mesh.Vertex({}), static_cast<std::int64_t>(expected)) << "step " << step;
            used.resize(std::max(used.size(), expected + 1));
            used[expected] = true;
        }
        ASSERT_EQ(mesh.Section(0).GetRecordCount(tg::kVertex), used.size());
    }
}

TEST(MeshSection, TheExternalTableHandsOutEveryOtherEntryUpToItsLimit) {
    OzmTgSection section;
    const auto add = [&] { return section.AddExternalPrimitiveIndex(77); };
    // A braced list is evaluated from left to right, so the three calls happen in the order of the
    // expected values.
    EXPECT_THAT((std::array{add(), add(), add()}), ElementsAre(1, 3, 5));
    // Three entries are handed out already, and 97 more fill the first hundred. Only then does the
    // table grow one by one up to 30000. After that the result is 0, which no reference can name.
    for (int i = 3; i < 100; ++i) ASSERT_LE(add(), 100);
    EXPECT_EQ(add(), 101);
    for (int entry = 102; entry <= 30000; ++entry) ASSERT_EQ(add(), entry);
    EXPECT_EQ(add(), 0);
    EXPECT_EQ(section.ResolveReference(-30000, 0), 77);
    section.ReleaseExternalPrimitiveIndex(30000);
    EXPECT_EQ(section.ResolveReference(-30000, 0), -1);
}

TEST(MeshSection, ALoneVertexHasSomeWidthAndAnEmptiedSectionIsAPointThatDoesNotCount) {
    TestMesh mesh;
    const MeshIndices v = mesh.Seed({{0, 0, 0}, {100, 2, 3}});
    // A lone vertex is widened along x only: by 0.00001 at x = 0 and by 0.001 at x = 100.
    EXPECT_THAT(BoxOf(mesh, {0, 1}), ElementsAre(-1e-5f, 0, 0, 1e-5f, 0, 0));
    EXPECT_THAT(BoxOf(mesh, {1, 1}), ElementsAre(99.999f, 2, 3, 100.001f, 2, 3));

    ASSERT_TRUE(mesh.RemoveVertex(v[1]));
    // The emptied section shrinks to the point it held, and the box of the pair ignores it as long
    // as the other half has a vertex.
    EXPECT_THAT(BoxOf(mesh, {1, 1}), ElementsAre(100, 2, 3, 100, 2, 3));
    EXPECT_EQ(BoxOf(mesh, {1, 2}), BoxOf(mesh, {0, 1}));
    EXPECT_TRUE(mesh.IsValid());
    ASSERT_TRUE(mesh.RemoveVertex(v[0]));
    // With both halves empty the pair becomes the midpoint of (0, 0, 0) and (100, 2, 3).
    EXPECT_THAT(BoxOf(mesh, {1, 2}), ElementsAre(50, 1, 1.5, 50, 1, 1.5));
}

TEST(MeshSection, DeletingThroughAnInstanceCountsInTheSectionOfTheBase) {
    TestMesh mesh;
    const MeshIndices v = mesh.Seed({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 2);
    OzmTgVertexRef base = mesh.Inside().GetVertex(v[0]);
    // Slot 1 holds each section's own vertex, so the instance goes to slot 2. The second request
    // for section 1 finds the existing instance instead of making another.
    for (const std::uint64_t s : {1, 2, 1}) EXPECT_EQ(mesh.Section(s).GetOrCreateDummyVertex(&base, s), 2);
    // The newest instance comes directly after the base in the ring.
    EXPECT_THAT(mesh.Ring(v[0]), ElementsAre(v[0], v[2] + 1, v[1] + 1));

    // Deleting one instance takes the base and the other instance with it. The count drops in
    // section 0, where the base lives, and stays 1 in section 2.
    ASSERT_TRUE(mesh.Inside().DeleteVertex(2, 2));
    EXPECT_FALSE(mesh.Inside().GetVertex(v[0]) || mesh.Inside().GetVertex(v[1] + 1));
    EXPECT_EQ(mesh.GetValidVertexCountForInternalUse({0, 1}), 0);
    EXPECT_EQ(mesh.GetValidVertexCountForInternalUse({2, 1}), 1);
    // Deleting the same record again succeeds without counting twice, while a record that was
    // never made is refused.
    EXPECT_TRUE(mesh.Inside().DeleteVertex(2, 2));
    EXPECT_FALSE(mesh.Inside().DeleteVertex(2, 3));
    EXPECT_EQ(mesh.GetValidVertexCount(), 3);
}

/// Each primitive is listed once, in a cell that encloses it and that queries near it report.
void ExpectCellsCover(const TestMesh& mesh, std::uint32_t kind) {
    const OzmTgSection& section = mesh.Section(0);
    int nListed = 0;
    for (std::uint16_t cell = 0; cell < 64; ++cell) {
        float bounds[6];
        ASSERT_TRUE(mesh.Inside().GetMinMaxBox({0, 1}, kind, cell, bounds));
        std::int16_t nInCell = 0, previous = -1;
        // Nothing here prepares the cells explicitly; the calls build them when needed. A negative
        // local index ends the list, and indices must rise strictly, so no primitive appears twice
        // in a cell.
        for (auto it = section.GetBeginLocalSectIndex(kind, cell); it.GetLocalIndex() >= 0; section.GetNextSectID(it)) {
            ASSERT_LT(std::exchange(previous, it.GetLocalIndex()), it.GetLocalIndex());
            ++nInCell;
            float points[9];
            // The exchange above has already put the current index into previous. In section 0
            // local and global indices are equal, so it can be used directly.
            ASSERT_TRUE(kind == tg::kVertex ? mesh.GetVertexPoint(previous, points)
                                            : mesh.GetTrianglePoint(previous, points));
            for (int k = 0; k < (kind == tg::kVertex ? 1 : 3); ++k) {
                OzmTguMMBox pointBox;
                pointBox.Add(points + 3 * k);
                std::vector<std::uint16_t> byPoint, byBox;
                ASSERT_TRUE(section.GetNeighboringLocalSection(kind, points + 3 * k, 0, byPoint) &&
                            section.GetNeighboringLocalSection(kind, &pointBox, 0, byBox));
                ASSERT_EQ(OzmTguMMBox::FromArray(bounds).GetSquareDistance(points + 3 * k), 0);
                ASSERT_THAT(byPoint, testing::Contains(cell));
                ASSERT_EQ(byBox, byPoint);
            }
        }
        ASSERT_EQ(section.GetLocalSectionPrimitiveNum(kind, cell), nInCell);
        nListed += nInCell;
    }
    // A total equal to the number of primitives shows that none is missing from the cells or
    // listed in several.
    EXPECT_EQ(nListed, section.GetPrimitiveNum(kind));
}

TEST(MeshLocalSection, CellsEncloseWhatTheyListUntilTheSectionChanges) {
    TestMesh mesh;
    RandomMeshEdits edits(mesh, 2, 1);
    for (int round = 0; round < 2; ++round) {
        edits.Apply(100);
        // -1 says that the cells are not prepared. In the second round it shows that the edits
        // have discarded those built in the first.
        EXPECT_EQ(mesh.Section(0).GetLocalSectionPrimitiveNum(tg::kVertex, 0), -1);
        ExpectCellsCover(mesh, tg::kVertex);
        ExpectCellsCover(mesh, tg::kTriangle);
        EXPECT_TRUE(mesh.IsValid());
    }
    // Edges have no local cells.
    EXPECT_FALSE(mesh.Section(0).PrepareLocalSection(tg::kEdge, 0));
}

TEST(MeshLocalSection, APointOnACutLiesBelowItAndDistancesAreEuclidean) {
    TestMesh mesh;
    std::vector<MeshPoint> points = {{0, 0, 0}, {8, 8, 8}, {4, 4.0001f, 2}};
    // The filler points make up the second half and land in section 1, which leaves the box of
    // section 0 at 0 to 8.
    points.resize(6, {20, 0, 0});
    mesh.Seed(points);
    const OzmTgSection& section = mesh.Section(0);
    ASSERT_TRUE(section.PrepareLocalSection(tg::kVertex, 0));
    // The cuts lie at 2, 4 and 6. In the point (4, 4.0001, 2) x sits on a cut and stays in slab 1,
    // y is just above one and falls in slab 2, and z on the first cut stays in slab 0: 16 + 8 + 0
    // = 24.
    EXPECT_EQ(section.GetLocalSectionPrimitiveNum(tg::kVertex, 16 * 1 + 4 * 2 + 0), 1);
    std::vector<std::uint16_t> cells;
    ASSERT_TRUE(section.GetNeighboringLocalSection(tg::kVertex, MeshPoint{1, 1, 1}.data(), 1.2f, cells));
    // From (1, 1, 1) the cells next to cell 0 along one axis are 1 away, within 1.2. Diagonal ones
    // are about 1.41 away and must not be reported.
    EXPECT_THAT(cells, ElementsAre(0, 1, 4, 16));
    EXPECT_FALSE(section.GetNeighboringLocalSection(tg::kVertex, MeshPoint{}.data(), -1, cells));
}

TEST(MeshLocalSection, ABoxAFewFloatsThickLosesNothing) {
    // The box is a single float step wide in x, so the cuts between its ends cannot all be
    // distinct values. The loop tries each float in a small range, because rounding differs from
    // one to the next.
    for (float low = 977.724243f; low < 977.7248f; low = std::nextafter(low, 1000.f)) {
        TestMesh mesh;
        std::vector<MeshPoint> points = {{low, 0, 0}, {std::nextafter(low, 1000.f), 1, 1}};
        points.resize(4, {2000, 0, 0});
        mesh.Seed(points);
        ExpectCellsCover(mesh, tg::kVertex);
    }
}

TEST(MeshTree, PartsHalveAndNewPointsGoToTheNearerHalf) {
    TestMesh mesh;
    AssertHook hook;
    std::int64_t section = 0;
    EXPECT_TRUE(hook.Refused(mesh.Inside().GetSectionIndexToAddPoint(MeshPoint{}.data(), &section)));
    EXPECT_EQ(section, tg::kInvalid);
    EXPECT_EQ(mesh.GetInt32GlobalIndex(5), 5);
    EXPECT_TRUE(hook.Refused(mesh.Inside().SetIndexOfSectionBitNum(17, true)));

    std::vector<MeshPoint> points;
    for (int i = 0; i < 16; ++i) points.push_back({float(i), float(i % 2), 0});
    // Three halvings give eight sections of two points: section 0 has x = 0 and 1, section 7 has
    // 14 and 15.
    mesh.Seed(points, 3);
    EXPECT_EQ(mesh.GetInt32GlobalIndex(5), -1);
    Part first, second, parent;
    // Part {7, 4} covers sections 4 to 7 and splits into {5, 2} and {7, 2}. A single section has
    // no children and the whole of eight no parent.
    ASSERT_TRUE(mesh.GetChildMultiSectionPartForInternalUse({7, 4}, first, second));
    EXPECT_EQ(std::pair(first, second), std::pair(Part(5, 2), Part(7, 2)));
    ASSERT_TRUE(mesh.GetParentMultiSectionPartForInternalUse(first, parent));
    EXPECT_EQ(parent, Part(7, 4));
    EXPECT_THAT(BoxOf(mesh, parent), ElementsAre(8, 0, 0, 15, 1, 0));
    EXPECT_TRUE(hook.Refused(mesh.GetChildMultiSectionPartForInternalUse({3, 1}, first, second)));
    EXPECT_TRUE(hook.Refused(mesh.GetParentMultiSectionPartForInternalUse({7, 8}, parent)));
    // Section 0 cannot be the last of a pair, so this names no part and counts nothing.
    EXPECT_EQ(mesh.GetValidVertexCountForInternalUse({0, 2}), 0);

    // 7.5 is equally far from 7 and 8 and goes to the lower half, section 3; 7.6 is nearer to 8
    // and goes to section 4.
    for (const auto& [x, expected] : {std::pair(-50.f, 0), {7.5f, 3}, {7.6f, 4}, {9.5f, 4}, {10.f, 5}, {99.f, 7}}) {
        ASSERT_TRUE(mesh.Inside().GetSectionIndexToAddPoint(MeshPoint{x, 0, 0}.data(), &section));
        EXPECT_EQ(section, expected) << x;
    }
}

TEST(MeshBinding, ASectionPutBackBringsCountsBoxesAndWorkKeysInLine) {
    const SectionLimit limit(1);
    // A triangle set installs its pre-change handler for every mesh in the process, this bare one included.
    const SectionPreChangeHandler handler(nullptr);
    { const OzmTriangleSet installer; }
    TestMesh mesh;
    mesh.Seed({{0, 0, 0}, {1, 1, 1}, {5, 0, 0}, {6, 1, 1}});
    const std::int64_t extended = mesh.Vertex({0, 0, 0});
    const auto s = static_cast<std::int64_t>(mesh.Inside().SectionOf(extended));
    ASSERT_GE(s, 2);
    std::uint32_t key = 0;
    ASSERT_TRUE(mesh.AttachWorkVertexData("scratch", 0, &key));

    OzmTgSection* pSection = nullptr;
    // Id 0 names no element: the edits below must not look for one, whether or not a triangle set exists.
    ASSERT_TRUE(mesh.Inside().ConbineSection(s, &pSection, 0, false, true));
    std::unique_ptr<OzmTgSection> pOwned(pSection);
    const ByteVector memento =
        StoreBare([&](OzmArchive& ar) { ar << std::pair<const OzmTgSection*, std::uint32_t>(pSection, 0); });
    // After the memento is taken, the section gets a lower box and one more vertex, so that
    // putting it back has something to undo.
    ASSERT_TRUE(mesh.SetPoint(MeshPoint{0, -7, 0}.data(), extended));
    ASSERT_EQ(mesh.Vertex({0, -7, 0}), extended + 1);
    EXPECT_EQ(BoxOf(mesh, {1, 2})[1], -7);
    EXPECT_EQ(mesh.GetValidVertexCount(), 6);

    // Destroying the old section also clears its place in the mesh, which is empty until the
    // restored one is put in.
    pOwned = std::make_unique<OzmTgSection>();
    EXPECT_EQ(mesh.Inside().GetSection(static_cast<std::uint64_t>(s)), nullptr);
    pSection = pOwned.get();
    LoadBare(memento, [&](OzmArchive& ar) { ar >> std::pair<OzmTgSection*, std::uint32_t>(pSection, 0); });
    ASSERT_TRUE(mesh.Inside().ConbineSection(s, &pSection, 0, true, true));
    EXPECT_EQ(BoxOf(mesh, {1, 2})[1], 0);
    EXPECT_EQ(mesh.GetValidVertexCount(), 5);
    // The key was attached to the mesh and not to the new section, which must still accept values
    // for it.
    EXPECT_TRUE(mesh.SetWorkTinyVertexData(extended, key, 3));
    EXPECT_TRUE(mesh.IsValid());

    // Putting the same section in again, as a load does, changes nothing.
    const ByteVector before = mesh.Save();
    ASSERT_TRUE(mesh.Inside().ConbineSection(s, &pSection, 0, true, true));
    EXPECT_EQ(mesh.Save(), before);
    EXPECT_EQ(mesh.GetWorkTinyVertexData(extended, key), 3);
}

TEST(MeshBinding, OwnershipGoesWhereTheFlagsSay) {
    // Declared before the meshes and so destroyed after them: the section must cope with the end
    // of a mesh it was bound to.
    std::unique_ptr<OzmTgSection> pOutliving;
    TestMesh mesh;
    auto& inside = mesh.Inside();
    AssertHook hook;
    OzmTgSection* pSection = nullptr;
    // Putting in needs a section, and the pointer is still null.
    EXPECT_TRUE(hook.Refused(inside.ConbineSection(0, &pSection, 1, true, true)));
    EXPECT_TRUE(hook.Refused(inside.ConbineSection(2, &pSection, 1, false, true)));
    ASSERT_TRUE(inside.ConbineSection(0, &pSection, 1, false, true));
    pOutliving.reset(pSection);
    // Handing out needs an empty pointer, and this one still holds section 0.
    EXPECT_TRUE(hook.Refused(inside.ConbineSection(1, &pSection, 1, false, true)));
    pSection = nullptr;
    // The pointer is empty now, but section 0 has been handed out already and cannot be given away
    // twice.
    EXPECT_TRUE(hook.Refused(inside.ConbineSection(0, &pSection, 1, false, true)));

    const std::unique_ptr<OzmTgSection> pReleased(inside.UnConbineSection(1));
    EXPECT_NE(pReleased, nullptr);
    EXPECT_EQ(inside.UnConbineSection(1), nullptr);

    TestMesh successor;
    pSection = pOutliving.get();
    // A section belongs to one mesh at a time, so binding it to the successor removes it from the
    // first mesh, which is left without sections to iterate.
    ASSERT_TRUE(successor.Inside().ConbineSection(0, &pSection, 1, true, true));
    EXPECT_EQ(inside.GetSection(0), nullptr);
    EXPECT_EQ(mesh.GetBeginVertex(), mesh.GetEndVertex());
}

}  // namespace
}  // namespace ozn::test
