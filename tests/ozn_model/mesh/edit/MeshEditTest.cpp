/*
 * Edits meshes through TestMesh and compares them with a MeshOracle, a plain record of points and
 * triangles that receives the same edits. Random runs cover the combinations of notification
 * scopes, the short path and degenerate triangles, while further tests watch section
 * announcements, refusals, scope endings, section growth and the detection of modified elements. A
 * mesh is spread over sections, and a vertex used by a triangle in another section has an instance
 * there too, so many checks concern keeping these copies in step. SectionLimit makes sections
 * split early enough for small meshes to show it.
 */
#include <gmock/gmock.h>

#include <optional>
#include <stdexcept>

#include "support/AssertHook.h"
#include "support/MeshOracle.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using IndexSet = MeshOracle::IndexSet;

/// Two vertices in each of two sections.
const std::vector<MeshPoint> kFourPoints = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};

// bScoped wraps each round of edits in a notification scope, bShortPath declares everything
// modified before the first round, and bDegenerate allows triangles that use a vertex twice.
struct EditMode {
    const char* name;
    bool bScoped, bShortPath, bDegenerate;
};

class MeshRandomEdits : public testing::TestWithParam<EditMode> {};

TEST_P(MeshRandomEdits, AgreeWithTheOracle) {
    const EditMode& mode = GetParam();
    const SectionLimit limit(105);
    AssertHook hook;
    TestMesh mesh;
    // The numbers come out as 1 for Plain, 2 for Scoped and ShortPath, 3 for Degenerate and 4 for
    // ScopedDegenerate. Scoped and ShortPath thus share one sequence of edits and differ in the
    // path alone.
    RandomMeshEdits edits(mesh, 1u + mode.bScoped + 2u * mode.bDegenerate, 1);
    mesh.SetEnableCreateDegenerateTriangle(mode.bDegenerate);
    if (mode.bShortPath) mesh.SetAllPrimitiveModified();

    for (int round = 0; round < 8; ++round) {
        std::optional<OzmTgStatusNotificationCache> scope;
        if (mode.bScoped) scope.emplace(&mesh.Inside(), 0);
        edits.Apply(70);
        // Inside an open scope the mesh is compared with bSettled false, because some work waits
        // for the scope to close. The full comparison and IsValid follow after the reset.
        if (mode.bScoped) ASSERT_NO_FATAL_FAILURE(edits.oracle.ExpectMatches(mesh, /*bSettled=*/false));
        scope.reset();
        ASSERT_NO_FATAL_FAILURE(edits.oracle.ExpectMatches(mesh));
        ASSERT_TRUE(mesh.IsValid());
    }
    EXPECT_GT(mesh.Inside().GetSectionCount(), 4u);
    EXPECT_EQ(mesh.IsDegenerateTriangleExist(), mode.bDegenerate);

    ASSERT_TRUE(mesh.RemoveAllDegenerateTriangle());
    EXPECT_FALSE(mesh.IsDegenerateTriangleExist());
    // Loops over a copy, since RemoveTriangle changes the oracle's own map.
    for (const auto& [triangle, c] : std::map(edits.oracle.triangles)) {
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) edits.oracle.RemoveTriangle(triangle);
    }
    edits.oracle.ExpectMatches(mesh);

    // The iterator must survive the removal of the triangle it stands on: its index is read once
    // more afterwards, and the loop then moves on from there.
    for (auto it = mesh.GetBeginTriangle(); it != mesh.GetEndTriangle(); ++it) {
        ASSERT_TRUE(mesh.RemoveTriangle(it.GetIndex()));
        edits.oracle.RemoveTriangle(it.GetIndex());
    }
    edits.oracle.ExpectMatches(mesh);
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_EQ(hook.TakeCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, MeshRandomEdits,
                         testing::Values(EditMode{"Plain", false, false, false}, EditMode{"Scoped", true, false, false},
                                         EditMode{"ShortPath", true, true, false},
                                         EditMode{"Degenerate", false, false, true},
                                         EditMode{"ScopedDegenerate", true, true, true}),
                         [](const auto& info) { return info.param.name; });

/// Ties each section to an element id, and keeps what the section held when it was first announced, as undo does.
class Announcements {
public:
    // The hook is a plain function pointer and can't capture anything, so it reaches the object
    // through a static pointer. Only one Announcements may therefore be alive at a time.
    explicit Announcements(TestMesh& mesh) : m_mesh(mesh) {
        s_pThis = this;
        OzmTgSection::s_pfnSectionPreChange = [](std::uint64_t id) {
            // emplace keeps the first record, so a repeated announcement after a partial change
            // doesn't replace the content seen at the start.
            s_pThis->m_atFirst.emplace(id, s_pThis->Content(id));
        };
    }
    // Without this, a later change would call into an object that no longer exists.
    ~Announcements() { OzmTgSection::s_pfnSectionPreChange = nullptr; }

    template <class Edit>
    void ExpectToCover(Edit edit) {
        // Picks up sections added since the last call and ties section s to id s, so the id passed
        // to the hook is also the index into m_before. Sections created by the edit itself are
        // first covered on the next call.
        for (std::uint64_t s = m_before.size(); s < m_mesh.Inside().GetSectionCount(); ++s) {
            OzmTgSection* pSection = nullptr;
            ASSERT_TRUE(m_mesh.Inside().ConbineSection(static_cast<std::int64_t>(s), &pSection, s, false, false));
            m_before.push_back(Content(s));
        }
        // Drops whatever was announced while tying, so that only the edit counts.
        m_atFirst.clear();
        edit();
        for (std::uint64_t s = 0; s < m_before.size(); ++s) {
            const MeshIndices after = Content(s);
            // An announced section must still have had its old content at its first announcement.
            // One that was not announced must not have changed at all. Either way the value
            // compared has to equal the content from before the edit.
            ASSERT_EQ(m_atFirst.contains(s) ? m_atFirst[s] : after, m_before[s]) << "section " << s;
            m_before[s] = after;
        }
    }

private:
    /// Everything but the box, which is derived anew after undo.
    MeshIndices Content(std::uint64_t s) const {
        const OzmTgSection& section = m_mesh.Section(s);
        MeshIndices content = {section.GetChildIndex(0), section.GetChildIndex(1)};
        const auto add = [&](const auto& values) {
            content.insert(content.end(), std::begin(values), std::end(values));
        };
        std::uint16_t local = 0;
        for (const OzmTgVertex& vertex : section.GetVertices()) {
            float point[3];
            section.GetPoint(local, point);
            const char tiny = section.GetTinyData(tg::kVertex, local++, 0);
            // Coordinates become whole hundredths, so 0.25 is kept as 25 and everything fits one
            // list of integers.
            add(MeshIndices{vertex.m_iLink, vertex.m_iEdge, std::lround(point[0] * 100), tiny});
            add(vertex.m_zEdges.GetEntries());
        }
        for (const OzmTgEdge& edge : section.GetEdges()) {
            add(edge.m_aiTriangle);
            add(edge.m_aiEnd);
            add(edge.m_zTriangles.GetEntries());
        }
        for (const OzmTgTriangle& triangle : section.GetTriangles()) {
            add(triangle.m_aiEdge);
            add(triangle.m_aiCorner);
        }
        return content;
    }

    static inline Announcements* s_pThis = nullptr;
    TestMesh& m_mesh;
    std::vector<MeshIndices> m_before;
    std::map<std::uint64_t, MeshIndices> m_atFirst;
};

TEST(MeshEdit, AnnouncesEachSectionBeforeItChangesOnEitherPath) {
    const SectionLimit limit(10);
    std::map<std::int64_t, MeshCorners> triangles[2];
    // Both passes start from the same number and make the same edits, so the two paths must end
    // with the same triangles.
    for (const bool bShortPath : {false, true}) {
        TestMesh mesh;
        RandomMeshEdits edits(mesh, 5);
        std::uint32_t key = 0;
        ASSERT_TRUE(mesh.AttachVertexData("tag", OZM_ADDITIONAL_DATA_TYPE_TINY, &key));
        if (bShortPath) mesh.SetAllPrimitiveModified();
        Announcements announcements(mesh);
        for (char i = 0; i < 50; ++i) {
            // Looked up anew in each turn, because the random edit may have removed the vertex
            // used before.
            const std::int64_t vertex = edits.oracle.points.begin()->first;
            ASSERT_NO_FATAL_FAILURE(announcements.ExpectToCover([&] { mesh.SetTinyVertexData(vertex, key, i); }));
            ASSERT_NO_FATAL_FAILURE(announcements.ExpectToCover([&] { edits.Apply(1); }));
        }
        // The mesh has to have grown both at 4 and at 6 sections, otherwise the announcements
        // would not have been tested across splits.
        EXPECT_THAT(mesh.m_vnSectionsBeforeGrowth, testing::IsSupersetOf({4u, 6u}));
        edits.oracle.ExpectMatches(mesh);
        triangles[bShortPath] = edits.oracle.triangles;
    }
    EXPECT_EQ(triangles[0], triangles[1]);
}

TEST(MeshEdit, RefusesBadCallsAndChangesNothing) {
    AssertHook hook;
    TestMesh mesh;
    const MeshPoint point = {};
    std::int64_t out = 7;
    EXPECT_FALSE(mesh.AddVertex(point.data(), &out));
    EXPECT_EQ(hook.TakeCalls(), 1) << "never built";

    const MeshIndices v = mesh.Seed(kFourPoints);
    const std::int64_t triangle = mesh.Triangle({v[0], v[1], v[2]});
    const ByteVector before = mesh.Save();
    // The 7 shows whether a refused call wrote its output. A missing point or the unknown vertex
    // 99 turns it into kInvalid, while a repeated or negative corner is turned down with the 7
    // untouched.
    out = 7;
    EXPECT_FALSE(mesh.AddVertex(nullptr, &out));
    EXPECT_EQ(hook.TakeCalls(), 1) << "no point";
    EXPECT_EQ(out, tg::kInvalid);
    for (const MeshCorners& corners : {MeshCorners{v[0], v[0], v[1]}, MeshCorners{v[0], -1, v[1]}}) {
        out = 7;
        EXPECT_TRUE(hook.Refused(mesh.AddTriangle(corners.data(), &out)));
        EXPECT_EQ(out, 7);
    }
    EXPECT_TRUE(hook.Refused(mesh.AddTriangle(MeshCorners{v[0], v[1], 99}.data(), &out)));
    EXPECT_EQ(out, tg::kInvalid);
    EXPECT_TRUE(hook.Refused(mesh.AddTriangle(nullptr, nullptr)));
    EXPECT_TRUE(hook.Refused(mesh.SetPoint(nullptr, v[0])));
    EXPECT_TRUE(hook.Refused(mesh.SetPoint(point.data(), 0)));
    // The vertex is still a corner of the triangle and can't be removed.
    EXPECT_TRUE(hook.Refused(mesh.RemoveVertex(v[0])));
    EXPECT_TRUE(hook.Refused(mesh.RemoveTriangle(triangle + 1)));
    // The mesh has sections 0 and 1, so an index in section 2 names nothing.
    EXPECT_TRUE(hook.Refused(mesh.ReverseTriangle(tg::JoinIndex(2, 0))));
    // Comparing the saved bytes also reveals a partial change that the single checks would miss.
    EXPECT_EQ(mesh.Save(), before);
}

TEST(MeshEdit, TwoInstancesOfOneVertexMakeADegenerateTriangleOnTheShortPathToo) {
    TestMesh mesh;
    const MeshIndices v = mesh.Seed(kFourPoints);
    MeshOracle oracle;
    for (std::size_t i = 0; i < 4; ++i) oracle.points[v[i]] = kFourPoints[i];
    mesh.SetAllPrimitiveModified();
    oracle.triangles[mesh.Triangle({v[0], v[1], v[2]})] = {v[0], v[1], v[2]};
    // The first triangle joins vertices of both sections, so v[2] now has a second instance, which
    // comes next in its ring. It has an index of its own but doesn't count as a valid vertex.
    const std::int64_t instance = mesh.Ring(v[2]).at(1);
    EXPECT_FALSE(mesh.IsValidVertex(instance));

    // The corner indices all differ, so this passes where the same index given twice is refused.
    // Both of the first two stand for v[2], which is how the oracle records them.
    const std::int64_t degenerate = mesh.Triangle({v[2], instance, v[3]});
    oracle.triangles[degenerate] = {v[2], v[2], v[3]};
    oracle.ExpectMatches(mesh);
    ASSERT_TRUE(mesh.RemoveTriangle(degenerate));
    oracle.RemoveTriangle(degenerate);
    oracle.ExpectMatches(mesh);
    EXPECT_TRUE(mesh.IsValid());
}

TEST(MeshEdit, ALongScopeRestoresOnTheWayButSparesTheRecentSections) {
    constexpr std::size_t kColumns = 1400;
    std::vector<MeshPoint> points;
    // Builds two rows of 1400 points, ordered so that three consecutive indices form one triangle
    // of a strip: points 0, 1 and 2, then 1, 2 and 3.
    for (std::size_t i = 0; i < 2 * kColumns; ++i) points.push_back({float(i / 2), float(i % 2), 0});
    TestMesh mesh;
    const MeshIndices v = mesh.Seed(points, 3);
    {
        const OzmTgStatusNotificationCache scope(&mesh.Inside(), 0);
        for (std::size_t i = 0; i + 2 < v.size(); ++i) {
            mesh.Triangle({v[i], v[i + 1], v[i + 2]});
            // The triangle just added has listed i + 3 vertices.
            if (i + 3 == 2500 || i + 3 == 2501) EXPECT_EQ(mesh.Inside().GetVertex(v[0])->IsRichFormat(), i + 3 == 2500);
        }
        // This vertex was used shortly before the strip's end, so its section is among the recent
        // ones that are left alone. Releasing the cache data restores the remainder while the
        // scope is still open.
        EXPECT_TRUE(mesh.Inside().GetVertex(v[2400])->IsRichFormat());
        mesh.ReleaseStatusNotificationCacheData();
    }
    EXPECT_TRUE(std::ranges::none_of(v, [&](std::int64_t i) { return mesh.Inside().GetVertex(i)->IsRichFormat(); }));
    EXPECT_TRUE(mesh.IsValid());
}

TEST(MeshEdit, BoxesWaitForTheOutermostScope) {
    TestMesh mesh;
    const MeshIndices v = mesh.Seed(kFourPoints);
    const auto maxZ = [&] {
        float box[6] = {};
        EXPECT_TRUE(mesh.GetMinMaxBox(box));
        return box[5];
    };
    EXPECT_EQ(maxZ(), 1);
    {
        const OzmTgAvoidFrequentlyMinMaxBoxUpdate scope(&mesh.Inside(), 0);
        ASSERT_TRUE(mesh.SetPoint(MeshPoint{0, 0, 9}.data(), v[0]));
        // The point already lies at z = 9, but the box keeps its old maximum of 1 until the scope
        // closes.
        EXPECT_EQ(maxZ(), 1);
    }
    EXPECT_EQ(maxZ(), 9);
}

TEST(MeshEdit, AnOwnerThatThrowsDoesNotLeaveAScopeOpen) {
    TestMesh mesh;
    const MeshIndices v = mesh.Seed(kFourPoints);
    OzmTgSection* pSection = nullptr;
    ASSERT_TRUE(mesh.Inside().ConbineSection(1, &pSection, 1, false, false));
    const SectionPreChangeHandler none(nullptr);
    // In the first round nothing is edited after the throwing hook is set, so the exception has to
    // come out of the closing scope. In the second, SetPoint throws and the scope closes during
    // unwinding, where another exception leaving its destructor would end the program.
    for (const bool bUnwinding : {false, true}) {
        EXPECT_THROW(
            {
                const OzmTgStatusNotificationCache scope(&mesh.Inside(), 0);
                mesh.Triangle({v[bUnwinding], v[2], v[3]});
                OzmTgSection::s_pfnSectionPreChange = [](std::uint64_t) { throw std::runtime_error("no record"); };
                if (bUnwinding) mesh.SetPoint(kFourPoints[2].data(), v[2]);
            },
            std::runtime_error);
        // Has to be cleared before the mesh is used again, or the next SetPoint could throw as
        // well.
        OzmTgSection::s_pfnSectionPreChange = nullptr;
        EXPECT_TRUE(mesh.Inside().IsEnableDeflag());
        ASSERT_TRUE(mesh.SetPoint(kFourPoints[0].data(), v[0]));
        EXPECT_TRUE(mesh.IsValid());
    }
}

TEST(MeshGrowth, AFullLeafSplitsAndNewPrimitivesChooseAChild) {
    TestMesh mesh;
    // The first three points go to section 0 and span 10 x 10 x 4, the others go to section 1. The
    // limit is lowered only after seeding, so section 0 is already over it.
    const MeshIndices v = mesh.Seed({{0, 0, 0}, {10, 10, 4}, {1, 1, 1}, {100, 0, 0}, {101, 0, 0}, {102, 0, 0}});
    const SectionLimit limit(2);
    AssertHook hook;
    // When the mesh may not take on new sections, adding a vertex to a full one is refused, and
    // section 0 stays an unsplit leaf.
    mesh.m_bAcceptExtendedSections = false;
    EXPECT_TRUE(hook.Refused(mesh.AddVertex(MeshPoint{}.data(), nullptr)));
    EXPECT_EQ(mesh.Inside().GetSectionCount(), 2u);
    EXPECT_TRUE(mesh.Section(0).IsLeafExtendedSection());
    mesh.m_bAcceptExtendedSections = true;

    const auto sectionFor = [&](const MeshPoint& point) { return mesh.Inside().SectionOf(mesh.Vertex(point)); };
    {
        // The box of 10 x 10 x 4 is halved along y, and a tie goes to the upper half.
        const OzmTgStatusNotificationCache keepHalves(&mesh.Inside(), 0);
        // y = 5 lies exactly on the middle and goes to section 3. The next point has y = 4 and
        // goes to section 2, even though its x of 9 is in the upper half.
        EXPECT_EQ(sectionFor({0, 5, 0}), 3u);
        EXPECT_EQ(sectionFor({9, 4, 0}), 2u);
    }
    // Triangles fill the first child, and then its sibling before its own children.
    const auto sectionForTriangle = [&] { return mesh.Inside().SectionOf(mesh.Triangle({v[0], v[1], v[2]})); };
    EXPECT_THAT((std::array{sectionForTriangle(), sectionForTriangle(), sectionForTriangle()}), ElementsAre(2, 4, 3));
    std::vector<std::uint64_t> order;
    // Walks parents before children: 0, its child 2 with children 4 and 5, then its other child 3,
    // and finally 1. The section count, 6, marks the end.
    for (std::uint64_t s = 0; s != 6; s = mesh.Inside().GetNextIndexOfSection(s)) order.push_back(s);
    EXPECT_THAT(order, ElementsAre(0, 2, 4, 5, 3, 1));
    EXPECT_TRUE(mesh.IsValid());
}

TEST(MeshGrowth, SplitsAtTheDefaultLimitAndWhenTheRecordsRunOut) {
    // The limit -1 selects the default. The limit 40000 is above the 32760 vertices, so in that
    // case the split can't come from the limit.
    for (const auto& [limit, nVertices] : {std::pair(-1, 29500), std::pair(40000, 32760)}) {
        const SectionLimit scopedLimit(limit);
        TestMesh mesh;
        const MeshIndices v = mesh.Seed(kFourPoints);
        // Starts at 2 because seeding already put two vertices into section 0. InitialUpdate
        // follows, since these vertices are appended directly to the section.
        for (int i = 2; i < nVertices; ++i) mesh.Section(0).AppendUnusedVertex(kFourPoints[0].data());
        ASSERT_TRUE(mesh.Section(0).InitialUpdate(0));
        EXPECT_EQ(mesh.Inside().SectionOf(mesh.Vertex(kFourPoints[0])), 0u);
        // One more vertex still fits into section 0, but the triangle no longer does and goes to
        // the first new section.
        EXPECT_EQ(mesh.Inside().SectionOf(mesh.Triangle({v[0], v[2], v[3]})), 2u);
        // nVertices in section 0, two in section 1 and the one just added.
        EXPECT_EQ(mesh.GetValidVertexCount(), nVertices + 3);
    }
}

TEST(MeshDetection, CollectsWhatEachEditTouches) {
    TestMesh mesh;
    const MeshIndices v = mesh.Seed(kFourPoints);
    const std::int64_t first = mesh.Triangle({v[0], v[1], v[2]});
    IndexSet vertices, edges, triangles;
    // Returns the numbers of vertices, edges and triangles. Ending a window has to replace the
    // contents of the three sets, or counts from earlier edits would add up.
    const auto detect = [&](auto edit) {
        mesh.StartDetectModifiedElement(100);
        edit();
        EXPECT_TRUE(mesh.EndDetectModifiedElement(&vertices, &edges, &triangles));
        return std::array{vertices.size(), edges.size(), triangles.size()};
    };
    std::int64_t second = -1;
    // The new triangle shares the edge from v[1] to v[2] with the first. That gives its 3 corners,
    // the 5 edges of the pair, and both triangles.
    EXPECT_THAT(detect([&] { second = mesh.Triangle({v[3], v[2], v[1]}); }), ElementsAre(3, 5, 2));
    // Moves v[2] through its other instance, and the result must still name v[2] itself. Three
    // edges and both triangles meet there.
    EXPECT_THAT(detect([&] { mesh.SetPoint(kFourPoints[2].data(), mesh.Ring(v[2]).at(1)); }), ElementsAre(1, 3, 2));
    EXPECT_THAT(vertices, ElementsAre(v[2]));
    EXPECT_THAT(detect([&] { mesh.SetPoint(kFourPoints[0].data(), v[0]); }), ElementsAre(1, 2, 1));
    EXPECT_THAT(detect([&] { mesh.ReverseTriangle(first); }), ElementsAre(3, 5, 2));
    EXPECT_THAT(detect([&] { mesh.RemoveTriangle(second); }), ElementsAre(3, 5, 2));
    // The removed triangle is reported under its old index, along with the neighbour across the
    // shared edge.
    EXPECT_THAT(vertices, UnorderedElementsAre(v[1], v[2], v[3]));
    EXPECT_THAT(triangles, UnorderedElementsAre(first, second));
    // The vertex is added and removed within the same window and is still reported, without any
    // edges or triangles.
    EXPECT_THAT(detect([&] { mesh.RemoveVertex(mesh.Vertex({5, 5, 5})); }), ElementsAre(1, 0, 0));
}

TEST(MeshDetection, OverflowOrAllModifiedHoldsUntilTheWindowIsEnded) {
    TestMesh mesh;
    const MeshIndices v = mesh.Seed(kFourPoints);
    IndexSet vertices;
    // Opens a window for up to 3 elements and leaves it open, so that calls in a row start
    // detection again without ending it.
    const auto touch = [&](std::size_t n) {
        mesh.StartDetectModifiedElement(3);
        for (std::size_t i = 0; i < n; ++i) mesh.SetPoint(kFourPoints[i].data(), v[i]);
    };
    touch(4);
    // Starting again must not forget that four vertices overflowed the limit of 3. The end then
    // returns false and hands out nothing.
    touch(1);
    EXPECT_FALSE(mesh.EndDetectModifiedElement(&vertices, nullptr, nullptr));
    EXPECT_THAT(vertices, IsEmpty());
    // Ending the window cleared the overflow, and exactly 3 elements still fit.
    touch(3);
    EXPECT_TRUE(mesh.EndDetectModifiedElement(&vertices, nullptr, nullptr));
    EXPECT_EQ(vertices.size(), 3u);
    touch(1);
    // Declaring everything modified has the same lasting effect as an overflow, and the touch that
    // follows must not undo it.
    mesh.SetAllPrimitiveModified();
    touch(1);
    EXPECT_FALSE(mesh.EndDetectModifiedElement(nullptr, nullptr, nullptr));
}

}  // namespace
}  // namespace ozn::test
