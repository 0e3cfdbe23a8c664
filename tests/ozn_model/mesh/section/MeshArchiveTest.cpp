/*
 * Checks the archive form of a mesh from both ends: bytes spelled out by hand must equal what Save
 * produces, and a large, randomly edited mesh is read back field by field against its live
 * records. The hand-written bytes also serve as broken input, because a test can replace a named
 * field and see whether loading rejects it, the audit reports it or the equality check notices it.
 * Larger meshes come from random edits with an oracle that knows the expected contents, and are
 * then saved, loaded, duplicated and edited further. Section limits and scopes are stack objects
 * that must exist before the calls they affect.
 */
#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "support/AssertHook.h"
#include "support/MeshOracle.h"

namespace ozn::test {
namespace {

// Global indices keep the section number above the lowest 15 bits, so section 1 starts at 32768
// and its local vertex 1 is 32769.
constexpr std::int64_t kSection1 = 1 << 15;

/// The bytes of one triangle across two sections, spelled out. Fields with a name can be given other values.
class TinyMeshBytes {
public:
    using Changes = std::map<std::string, std::int64_t>;

    // The constructor writes the whole stream in archive order. The helpers only append to b, so
    // calling them in another order gives another stream.
    explicit TinyMeshBytes(Changes changes = {}, bool bCompress = false) : m_changes(std::move(changes)), b(bCompress) {
        b.I64(Field("originals", 2)).I64(Field("total", 2)).I64(Field("divisions", 1)).I64(Field("width", 48));
        b.I64(Field("mask", 0xFFFFFFFFFFFF)).I64(Field("positions", 2));
        FirstSection();
        SecondSection();
        b.I64(Field("nodes", 2));
        for (int node = 0; node < 2; ++node) Floats({0, 0, 0, 0, 0, 0}).I32(node == 1 ? Field("node state", 0) : 0);
        b.I64(Field("axes", 2)).I32(3).I32(Field("axis", 0));
        // Counts of named data for vertices, edges and triangles: none, none, and one entry with
        // key 0.
        b.I64(0).I64(0).I64(1).String("tag").I32(0);
        b.I32(1).I32(Field("suspended", 0)).I32(Field("deflag", 1)).I32(Field("drawing", 1)).I32(Field("precise", 0));
        // Each change leaves the map when a field uses it, so a leftover is a name that no field
        // answered to. Without this check a misspelt name would yield the unchanged bytes and a
        // test that proves nothing.
        EXPECT_THAT(m_changes, testing::IsEmpty());
    }

    const ByteVector& Get() const { return b.Get(); }

private:
    std::int64_t Field(const std::string& name, std::int64_t value) {
        const auto changed = m_changes.extract(name);
        return changed ? changed.mapped() : value;
    }
    Bytes& Shorts(std::initializer_list<std::int64_t> values) {
        // The cast keeps the low 16 bits: -30001 goes out as 35535 and reads back as -30001
        // through a signed 16-bit type.
        for (const std::int64_t value : values) b.U16(static_cast<std::uint16_t>(value));
        return b;
    }
    Bytes& Floats(std::initializer_list<float> values) {
        for (const float value : values) b.F32(value);
        return b;
    }
    void Ints(std::initializer_list<std::int64_t> values) {
        for (const std::int64_t value : values) b.I32(value);
    }
    void Vertex(std::int64_t link, std::int64_t state) { b.I64(link).I64(state).U16(0); }
    // The second child is fixed at -1. Nine empty tables follow the three flags: bounds, listed
    // primitives and running ends, for three kinds each. Setting prepared to 1 leaves them empty,
    // so the flag then contradicts the tables.
    void Tail(std::int64_t own, std::int64_t parent, std::int64_t child, std::int64_t prepared) {
        b.I64(own).I64(parent).I64(child).I64(-1);
        Shorts({prepared, 0, 0});
        for (int table = 0; table < 9; ++table) b.I64(0);
    }

    /// Two corners, an instance of the third, the edges and the triangle.
    void FirstSection() {
        b.I64(Field("triangles", 1));
        Shorts({Field("triangle edge", 0), 1, 2}).I64(3);
        // Each edge takes three values: its two triangles and the flag of its list. Triangle 0
        // lies on one side, and -30001 fills the side where nothing borders. The trailing 4 counts
        // the vertices.
        Shorts({Field("edge triangle", 0), Field("second triangle", -30001), 0, 0, -30001, 0, 0, -30001, 0}).I64(4);
        // Slot 0 is a filler record, so real vertices start at local index 1 and the corners below
        // are 1, 2 and 3.
        Vertex(0, Field("placeholder", -30002));
        Vertex(0, Field("vertex edge", 0));
        Vertex(0, 1);
        // The positive link 32769 leads from this instance to its base, vertex 1 of section 1; the
        // base answers with -3.
        Vertex(Field("instance link", kSection1 + 1), 2);
        b.I64(0).I64(12);
        Floats({0, 0, 0, 0, 0, 0, 1, 2, 0, 4, 0, 3}).I64(0).I64(Field("corners", 3));
        Ints({1, 2, Field("corner", 3)});
        b.I64(6);
        Ints({1, Field("end", 2), 2, 3, 1, 3});
        // Two vertices, three edges, one triangle, then four cursors. Four vertex records are
        // stored, but neither the filler in slot 0 nor the instance is counted.
        Shorts({Field("vertex count", 2), 3, 1, 3, 1, 0, 0});
        Floats({0, 0, 0, 4, 2, 3}).U16(static_cast<std::uint16_t>(Field("dirty", 1)));
        b.I64(Field("vertex items", 4)).I64(0).I64(3).I64(0);
        // The value 5 sits in the flag byte itself as 2 * 5 + 1 = 11, so with a size of 0 no value
        // bytes follow.
        b.I64(1).I64(1).I32(0).I32(0).I64(1).U8(2 * 5 + 1).I64(0);
        Tail(0, -1, Field("child", -1), Field("prepared", 0));
    }

    /// The third corner and an unused vertex.
    void SecondSection() {
        b.I64(0).I64(0).I64(3);
        Vertex(0, -30002);
        Vertex(Field("base link", -3), 2);
        Vertex(0, Field("unused", -30001));
        b.I64(0).I64(9);
        Floats({0, 0, 0, 4, 0, 3, 5, 1, 1}).I64(0).I64(0).I64(0);
        Shorts({2, 0, 0, 0, 0, 0, 0});
        // The box spans (4, 0, 3) and (5, 1, 1), which gives (4, 0, 1) to (5, 1, 3); the filler at
        // the origin is left out.
        Floats({4, 0, 1, static_cast<float>(Field("box", 5)), 1, 3})
            .U16(static_cast<std::uint16_t>(Field("dirty 1", 1)));
        b.I64(0).I64(0).I64(0).I64(0);
        // The key exists in this section too, but without items. Type and size are named here
        // only, so that this section can be made to disagree with the first.
        b.I64(0).I64(1).I32(Field("type", 0)).I32(Field("size", 0)).I64(0).I64(0);
        Tail(Field("own", 1), Field("parent", -1), -1, 0);
    }

    Changes m_changes;
    Bytes b;
};

TEST(MeshArchive, ATinyMeshHasTheBytesSpelledOut) {
    TestMesh mesh;
    // Seed puts two points in each of two sections. The triangle therefore has one corner in
    // section 1 and needs an instance of it in section 0.
    const MeshIndices v = mesh.Seed({{0, 0, 0}, {1, 2, 0}, {4, 0, 3}, {5, 1, 1}});
    std::uint32_t key = 0;
    const std::int64_t triangle = mesh.Triangle({v[0], v[1], v[2]});
    ASSERT_TRUE(mesh.AttachTriangleData("tag", OZM_ADDITIONAL_DATA_TYPE_TINY, &key) &&
                mesh.SetTinyTriangleData(triangle, key, 5));
    for (const bool bCompress : {false, true}) {
        EXPECT_EQ(mesh.Save(true, bCompress), TinyMeshBytes({}, bCompress).Get());
    }
}

TEST(MeshArchive, UnsafeFieldsAreRejectedAndTheTargetIsKept) {
    // Each case breaks a rule by a single field, except the last, which changes type and size
    // together. 32768 triangles exceed 32767, the largest signed 16-bit value. Corner 0x10003
    // would pass as the valid corner 3 if only its low 16 bits were looked at. Vertex edge 2 *
    // 32768 lies in section 2, while only 0 and 1 exist. Base link -32769 leads from the base back
    // to itself, and the smallest 64-bit integer has no positive counterpart.
    const std::vector<TinyMeshBytes::Changes> kCases = {{{"originals", 4}},
                                                        {{"total", 4}},
                                                        {{"divisions", 0}},
                                                        {{"width", 32}},
                                                        {{"mask", 0xFFFF}},
                                                        {{"positions", 0}},
                                                        {{"nodes", 1}},
                                                        {{"axes", 3}},
                                                        {{"axis", 4}},
                                                        {{"drawing", 0}},
                                                        {{"precise", 1}},
                                                        {{"triangles", -1}},
                                                        {{"triangles", 32768}},
                                                        {{"corners", 6}},
                                                        {{"corner", 4}},
                                                        {{"corner", 0x10003}},
                                                        {{"end", 0}},
                                                        {{"triangle edge", 3}},
                                                        {{"triangle edge", -1}},
                                                        {{"edge triangle", 1}},
                                                        {{"edge triangle", -30101}},
                                                        {{"vertex edge", 3}},
                                                        {{"vertex edge", 2 * kSection1}},
                                                        {{"vertex edge", -30102}},
                                                        {{"placeholder", -30001}},
                                                        {{"instance link", 3}},
                                                        {{"instance link", kSection1 + 2}},
                                                        {{"base link", 0}},
                                                        {{"base link", -kSection1 - 1}},
                                                        {{"base link", std::numeric_limits<std::int64_t>::min()}},
                                                        {{"vertex count", -1}},
                                                        {{"vertex items", 5}},
                                                        {{"prepared", 1}},
                                                        {{"own", 0}},
                                                        {{"parent", 0}},
                                                        {{"child", 1}},
                                                        {{"type", 3}, {"size", 4}}};
    // One mesh serves all cases: a failed load must leave the first contents in place, and the
    // comparison after the loop shows a change made by any of them.
    TestMesh mesh;
    mesh.Restore(TinyMeshBytes().Get());
    for (const auto& changes : kCases) {
        EXPECT_EQ(ArchiveFailureOf([&] { mesh.Restore(TinyMeshBytes(changes).Get()); }), OzmArchiveException::generic)
            << testing::PrintToString(changes);
    }
    EXPECT_EQ(mesh.Save(), TinyMeshBytes().Get());
}

TEST(MeshValidity, FaultsThatAreSafeToLoadAreFoundByTheAudit) {
    // All of these bytes load; the flag tells whether the audit should pass. A box of 9 instead of
    // 5 is accepted while the section marks its box as dirty, and reported once "dirty 1" is 0 and
    // the stored box has to be right.
    const std::vector<std::pair<TinyMeshBytes::Changes, bool>> kCases = {
        {{}, true},
        {{{"box", 9}}, true},
        {{{"box", 9}, {"dirty 1", 0}}, false},
        {{{"deflag", 0}}, false},
        {{{"axis", 3}}, false},
        {{{"node state", 2}}, false},
        {{{"node state", 1}}, false},
        {{{"node state", 1}, {"dirty", 0}, {"dirty 1", 0}}, false},
        {{{"vertex count", 3}}, false},
        {{{"vertex count", 3}, {"suspended", 1}}, false},  // no scope of this mesh is open
        {{{"triangle edge", 1}}, false},
        {{{"edge triangle", -30001}}, false},
        {{{"second triangle", 0}}, false},
        {{{"vertex edge", 1}}, false},
        {{{"vertex edge", -30001}}, false},
        {{{"unused", 0}}, false},
        {{{"corner", 2}}, false},
        {{{"end", 3}}, false}};
    AssertHook hook;
    for (const auto& [changes, bValid] : kCases) {
        TestMesh mesh;
        mesh.Restore(TinyMeshBytes(changes).Get());
        // Saving before and after shows that the audit only looks: it must not refresh a box or
        // repair a count on the way.
        const ByteVector before = mesh.Save();
        EXPECT_EQ(mesh.IsValid(), bValid) << testing::PrintToString(changes);
        // A faulty mesh must raise at least one assertion, a good one none.
        EXPECT_EQ(hook.TakeCalls() == 0, bValid);
        EXPECT_EQ(mesh.Save(), before);
    }
}

TEST(MeshValidity, NonManifoldMarksMustBeRight) {
    TestMesh mesh;
    // The first two triangles share the edge from v[0] to v[2] and form an ordinary fan, so a
    // non-manifold mark on v[0] is wrong.
    const MeshIndices v = mesh.Seed({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 1}, {4, 1, 1}});
    mesh.Triangle({v[0], v[1], v[2]});
    mesh.Triangle({v[0], v[2], v[3]});
    OzmTgVertexRef centre = mesh.Inside().GetVertex(v[0]);
    ASSERT_TRUE(centre.ChangeToRichFormat(v[0], &mesh.Inside()));
    centre.SetEdge(tg::kNonManifold);
    EXPECT_FALSE(mesh.IsValid());

    // With a third triangle on the same edge the mark becomes true.
    mesh.Triangle({v[0], v[2], v[4]});
    EXPECT_TRUE(mesh.IsValid());
    centre = mesh.Inside().GetVertex(v[0]);
    // The reverse error: the vertex is non-manifold now, and losing the mark must be noticed as
    // well.
    centre.ChangeToManifold(centre.GetRichEdgeIndex(0));
    EXPECT_FALSE(mesh.IsValid());
}

/// Extended sections, non-manifold parts, free slots, data and prepared cells.
struct BusyMesh {
    // The checks are EXPECT because a fatal ASSERT returns from its function in a way that a
    // constructor does not allow. Keys are attached before the edits, so sections that the edits
    // add have to take them over.
    explicit BusyMesh(int nEdits) {
        EXPECT_TRUE(mesh.AttachVertexData("id", OZM_ADDITIONAL_DATA_TYPE_INT64, &key) &&
                    mesh.AttachWorkVertexData("scratch", 0, &workKey));
        edits.Apply(nEdits);
        // Each vertex stores its own index, so a value that ended up at another vertex shows in
        // the bytes.
        for (const auto& [vertex, point] : edits.oracle.points) {
            EXPECT_TRUE(mesh.SetVertexData(vertex, key, &vertex) && mesh.SetWorkTinyVertexData(vertex, workKey, 1));
        }
        float box[6];
        // The cells are prepared after the last edit, because changing the section would drop them
        // again.
        EXPECT_TRUE(mesh.GetMinMaxBox(box) && mesh.Section(0).PrepareLocalSection(tg::kTriangle, 0));
        // The base tree has two sections; more than that means the limit has forced extended ones,
        // which the tests need to meet.
        EXPECT_GT(mesh.Inside().GetSectionCount(), 2u);
    }

    TestMesh mesh;
    RandomMeshEdits edits{mesh, 4, 1};
    std::uint32_t key = 0, workKey = 0;
};

TEST(MeshArchive, ALoadedOrDuplicatedMeshIsTheSameAndGoesOnTheSame) {
    // Must come before the mesh is built, as the limit applies while the edits fill the sections.
    const SectionLimit limit(105);
    BusyMesh busy(300);
    TestMesh loaded, unpacked, duplicate;
    std::uint32_t key = 0;
    // Work data attached before loading has to be gone afterwards.
    ASSERT_TRUE(loaded.AttachWorkEdgeData("stale", 4, &key));
    loaded.Restore(busy.mesh.Save());
    unpacked.Restore(busy.mesh.Save(true, true), true, true);
    ASSERT_TRUE(busy.mesh.Duplicate_OzmTgMultiTriangle(duplicate));
    EXPECT_EQ(unpacked.Save(), busy.mesh.Save());
    EXPECT_FALSE(loaded.GetWorkEdgeDataKey("stale", &key) || loaded.GetWorkVertexDataKey("scratch", &key));
    // A duplicate keeps work data, unlike a mesh that went through an archive.
    EXPECT_EQ(duplicate.GetWorkTinyVertexData(duplicate.GetBeginVertex().GetIndex(), busy.workKey), 1);

    // Both copies of the edit state are taken before any mesh goes on, so all three receive the
    // same next 100 edits. Equal bytes at the end then show that state which steers later edits,
    // such as the cursors for free slots, came across too.
    RandomMeshEdits onLoaded(loaded, busy.edits), onDuplicate(duplicate, busy.edits);
    EXPECT_TRUE(loaded.IsSameData(busy.mesh) && duplicate.IsSameData(busy.mesh));
    onLoaded.Apply(100);
    onDuplicate.Apply(100);
    // Compared while only the copies have moved on, to show that the equality above is able to
    // fail.
    EXPECT_FALSE(loaded.IsSameData(busy.mesh));
    busy.edits.Apply(100);
    EXPECT_EQ(loaded.Save(), busy.mesh.Save());
    EXPECT_EQ(duplicate.Save(), busy.mesh.Save());
    onLoaded.oracle.ExpectMatches(loaded);
    EXPECT_TRUE(loaded.IsValid() && duplicate.IsValid());
}

/// Reads little-endian values of full width off the front of a byte sequence.
class ByteReader {
public:
    // Only a reference is kept, so the bytes must outlive the reader.
    explicit ByteReader(const ByteVector& bytes) : m_bytes(bytes) {}

    template <class T>
    T Take() {
        T value{};
        // Checked before copying: a stream that is too short ends the test with an exception
        // instead of a read beyond the vector.
        if (m_at + sizeof value > m_bytes.size()) throw std::out_of_range("past the end");
        // memcpy needs no alignment but takes the bytes in host order, so the reader relies on a
        // little-endian host.
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    std::int64_t I64() { return Take<std::int64_t>(); }
    std::int16_t I16() { return Take<std::int16_t>(); }
    std::string String() {
        // A 32-bit length precedes the characters and no terminator follows: "id" takes 4 + 2 = 6
        // bytes.
        std::string text(static_cast<std::size_t>(Take<std::int32_t>()), '\0');
        for (char& c : text) c = Take<char>();
        return text;
    }
    void Skip(std::int64_t nBytes) {
        for (std::int64_t i = 0; i < nBytes; ++i) Take<std::uint8_t>();
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    const ByteVector& m_bytes;
    std::size_t m_at = 0;
};

/// What a section block holds, read by the layout alone and held against the records of the section it came from.
struct SectionBlockReading {
    // The counters add up over all sections read with the same object, and the test wants them
    // positive as proof that these branches ran.
    int nRichLists = 0;
    int nExternalReferences = 0;
    int nPreparedKinds = 0;

    // One value too many or too few would shift everything behind it, so the reads keep strictly
    // to the stored order. Counts use ASSERT because the loops depend on them. That leaves only
    // the current function, and the caller has to ask for fatal failures itself.
    void Read(ByteReader& in, const OzmTgSection& section, std::uint64_t s) {
        const auto triangles = section.GetTriangles();
        const auto edges = section.GetEdges();
        const auto vertices = section.GetVertices();
        ASSERT_EQ(in.I64(), std::ssize(triangles));
        for (const OzmTgTriangle& triangle : triangles) {
            for (const std::int16_t edge : triangle.m_aiEdge) EXPECT_EQ(in.I16(), edge);
        }
        ASSERT_EQ(in.I64(), std::ssize(edges));
        for (const OzmTgEdge& edge : edges) {
            EXPECT_EQ(in.I16(), edge.m_aiTriangle[0]);
            EXPECT_EQ(in.I16(), edge.m_aiTriangle[1]);
            ReadList(in, edge.m_zTriangles);
        }
        ASSERT_EQ(in.I64(), std::ssize(vertices));
        for (const OzmTgVertex& vertex : vertices) {
            EXPECT_EQ(in.I64(), vertex.m_iLink);
            EXPECT_EQ(in.I64(), vertex.m_iEdge);
            ReadList(in, vertex.m_zEdges);
        }
        std::vector<std::int64_t> external(static_cast<std::size_t>(in.I64()));
        for (std::int64_t& entry : external) entry = in.I64();
        CheckExternal(section, s, external);

        // The stored count is of single coordinates, not points: four vertices give 12.
        ASSERT_EQ(in.I64(), 3 * std::ssize(vertices));
        for (std::size_t local = 0; local < vertices.size(); ++local) {
            float point[3];
            section.GetPoint(static_cast<std::uint16_t>(local), point);
            for (const float value : point) EXPECT_EQ(in.Take<float>(), value);
        }
        EXPECT_EQ(in.I64(), 0) << "precise points";
        ASSERT_EQ(in.I64(), 3 * std::ssize(triangles));
        for (const OzmTgTriangle& triangle : triangles) {
            // Corners and edge ends are 16 bits wide in memory but 32 in the archive.
            for (const std::uint16_t corner : triangle.m_aiCorner) EXPECT_EQ(in.Take<std::int32_t>(), corner);
        }
        ASSERT_EQ(in.I64(), 2 * std::ssize(edges));
        for (const OzmTgEdge& edge : edges) {
            for (const std::uint16_t end : edge.m_aiEnd) EXPECT_EQ(in.Take<std::int32_t>(), end);
        }
        for (const std::uint32_t kind : {tg::kVertex, tg::kEdge, tg::kTriangle}) {
            EXPECT_EQ(in.I16(), section.GetPrimitiveNum(kind));
        }
        in.Skip(4 * 2);  // the cursors
        float box[6];
        section.GetMMBox().CopyTo(box);
        for (const float value : box) EXPECT_EQ(in.Take<float>(), value);
        EXPECT_EQ(in.Take<std::uint16_t>(), section.IsMMBoxDirty());
        for (const std::uint32_t kind : {tg::kVertex, tg::kEdge, tg::kTriangle}) ReadData(in, section, kind);
        EXPECT_EQ(in.I64(), section.GetOwnIndex());
        EXPECT_EQ(in.I64(), section.GetParentIndex());
        EXPECT_EQ(in.I64(), section.GetChildIndex(0));
        EXPECT_EQ(in.I64(), section.GetChildIndex(1));
        ReadLocalSections(in, section);
    }

    void ReadList(ByteReader& in, const OzmTgRichList& list) {
        const auto flag = in.Take<std::uint16_t>();
        // Flag 1 with a count of 0 means a list that exists but is empty; after flag 0 nothing
        // follows.
        ASSERT_EQ(flag, list.Exists() ? 1 : 0);
        if (flag == 0) return;
        ++nRichLists;
        ASSERT_EQ(in.I64(), std::ssize(list.GetEntries()));
        for (const std::int64_t entry : list.GetEntries()) EXPECT_EQ(in.I64(), entry);
    }

    /// Each negative reference of a live record names the table entry that holds its neighbour.
    void CheckExternal(const OzmTgSection& section, std::uint64_t s, const std::vector<std::int64_t>& external) {
        // Values from zero up are local indices and values below -kMaxExternal are marks, so
        // neither is looked up. Reference -3 names external[3].
        const auto check = [&](std::int16_t reference) {
            if (reference >= 0 || reference < -tg::kMaxExternal) return;
            ++nExternalReferences;
            ASSERT_LT(-reference, std::ssize(external));
            EXPECT_EQ(external[static_cast<std::size_t>(-reference)], section.ResolveReference(reference, s));
        };
        for (const OzmTgTriangle& triangle : section.GetTriangles()) {
            if (!triangle.IsInvalid()) std::ranges::for_each(triangle.m_aiEdge, check);
        }
        for (const OzmTgEdge& edge : section.GetEdges()) {
            if (!edge.IsInvalid() && !edge.IsRichFormat()) std::ranges::for_each(edge.m_aiTriangle, check);
        }
        // No negative reference can name entry 0, so it just holds -1.
        if (!external.empty()) EXPECT_EQ(external[0], -1);
    }

    static void ReadData(ByteReader& in, const OzmTgSection& section, std::uint32_t kind) {
        const OzmTgAdditionalData& data = section.GetAdditionalData(kind);
        EXPECT_EQ(in.I64(), data.GetItemCount());
        ASSERT_EQ(in.I64(), data.GetKeyCount());
        for (std::uint32_t key = 0; key < data.GetKeyCount(); ++key) {
            in.Take<std::int32_t>();
            // The type before it is read past, but the size is kept: value bytes must be flags
            // times size, which for the tiny mesh is 1 * 0 = 0.
            const auto size = in.Take<std::int32_t>();
            const std::int64_t nFlags = in.I64();
            in.Skip(nFlags);
            const std::int64_t nValueBytes = in.I64();
            EXPECT_EQ(nValueBytes, nFlags * size);
            in.Skip(nValueBytes);
        }
    }

    void ReadLocalSections(ByteReader& in, const OzmTgSection& section) {
        // The flags come first because they decide how long each of the later tables is.
        std::array<bool, tg::kKindCount> prepared{};
        for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
            prepared[kind] = in.Take<std::uint16_t>() == 1;
            EXPECT_EQ(prepared[kind], section.IsLocalSectionPrepared(kind));
            nPreparedKinds += prepared[kind];
        }
        for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
            ASSERT_EQ(in.I64(), prepared[kind] ? 9 : 0);
            for (int pair = 0; prepared[kind] && pair < 9; ++pair) {
                // The first value ends the lower cell, the second begins the upper one.
                const int axis = pair / 3, digit = pair % 3;
                // Four slabs per axis have three cuts between them. Pair 5 is axis 1, digit 2: the
                // end of slab 2 and the start of slab 3 along y. Narrowing changes the box handed
                // in, so each one starts as a fresh copy of the section box.
                OzmTguMMBox lower = section.GetMMBox(), upper = section.GetMMBox();
                section.NarrowToLocalSection(kind, axis, digit, lower);
                section.NarrowToLocalSection(kind, axis, digit + 1, upper);
                EXPECT_EQ(in.Take<float>(), lower.m_afMax[axis]);
                EXPECT_EQ(in.Take<float>(), upper.m_afMin[axis]);
            }
        }
        for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
            // The lists of the 64 cells are stored end to end without separators; the ends in the
            // last table divide them.
            std::vector<std::uint16_t> listed;
            for (std::uint16_t cell = 0; prepared[kind] && cell < 64; ++cell) {
                const auto locals = section.GetLocalSectionPrimitives(kind, cell);
                listed.insert(listed.end(), locals.begin(), locals.end());
            }
            ASSERT_EQ(in.I64(), std::ssize(listed));
            for (const std::uint16_t local : listed) EXPECT_EQ(in.Take<std::uint16_t>(), local);
        }
        for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
            ASSERT_EQ(in.I64(), prepared[kind] ? 64 : 0);
            // The ends are running totals: cells with 2, 0 and 3 entries store 2, 2 and 5, so an
            // empty cell repeats the end before it.
            std::int64_t end = 0;
            for (std::uint16_t cell = 0; prepared[kind] && cell < 64; ++cell) {
                end += section.GetLocalSectionPrimitiveNum(kind, cell);
                EXPECT_EQ(in.Take<std::uint16_t>(), end);
            }
        }
    }
};

TEST(MeshArchive, ABusyMeshIsStoredFieldByFieldInTheDocumentedOrder) {
    const SectionLimit limit(105);
    BusyMesh busy(300);
    const TestMesh& mesh = busy.mesh;
    const ByteVector bytes = mesh.Save();
    ByteReader in(bytes);
    const std::uint64_t nSections = mesh.Inside().GetSectionCount();
    EXPECT_EQ(in.I64(), 2);
    EXPECT_EQ(in.I64(), static_cast<std::int64_t>(nSections));
    EXPECT_EQ(in.I64(), 1);
    EXPECT_EQ(in.I64(), 48);
    EXPECT_EQ(in.I64(), 0xFFFFFFFFFFFF);
    ASSERT_EQ(in.I64(), static_cast<std::int64_t>(nSections));
    SectionBlockReading reading;
    for (std::uint64_t s = 0; s < nSections; ++s) {
        SCOPED_TRACE(s);
        reading.Read(in, mesh.Section(s), s);
        // A fatal failure has left Read early, so the reader stands in the middle of a block and
        // further comparisons would only bury the first message.
        if (testing::Test::HasFatalFailure()) return;
    }
    ASSERT_EQ(in.I64(), 2) << "nodes";
    for (int node = 0; node < 2; ++node) {
        in.Skip(6 * 4);
        EXPECT_LE(in.Take<std::int32_t>(), 1);
    }
    ASSERT_EQ(in.I64(), 2) << "axes";
    in.Skip(2 * 4);
    // One vertex name is stored; the work key "scratch" does not appear.
    ASSERT_EQ(in.I64(), 1);
    EXPECT_EQ(in.String(), "id");
    EXPECT_EQ(in.Take<std::int32_t>(), static_cast<std::int32_t>(busy.key));
    EXPECT_EQ(in.I64(), 0);
    EXPECT_EQ(in.I64(), 0);
    for (const int flag : {1, 0, 1, 1, 0}) EXPECT_EQ(in.Take<std::int32_t>(), flag);
    EXPECT_TRUE(in.AtEnd());
    // The fields that the tiny mesh leaves empty were all met.
    EXPECT_GT(reading.nRichLists, 0);
    EXPECT_GT(reading.nExternalReferences, 0);
    EXPECT_GT(reading.nPreparedKinds, 0);
}

TEST(MeshArchive, EqualitySeesSingleDifferences) {
    TestMesh mesh;
    mesh.Restore(TinyMeshBytes().Get());
    // All of these changes load, so it is the comparison that must tell the meshes apart. A box of
    // 9 even passes the audit.
    for (const auto& change : TinyMeshBytes::Changes{{"box", 9},
                                                     {"dirty", 0},
                                                     {"axis", 1},
                                                     {"node state", 1},
                                                     {"end", 3},
                                                     {"corner", 2},
                                                     {"triangle edge", 1},
                                                     {"second triangle", 0},
                                                     {"vertex edge", 2},
                                                     {"vertex items", 3}}) {
        TestMesh other;
        other.Restore(TinyMeshBytes({change}).Get());
        EXPECT_FALSE(mesh.IsSameData(other)) << change.first;
    }
    const OzmTgStatusNotificationCache scope(&mesh.Inside(), 0);
    // During an open scope even comparing a mesh with itself is refused. The temporary hook exists
    // before its argument is evaluated and so catches the assertion.
    EXPECT_TRUE(AssertHook().Refused(mesh.IsSameData(mesh)));
}

TEST(MeshArchive, PrecisePointsFromAFileAreKeptThroughEdits) {
    // A mesh without records is the same bytes in either precision, but for the last two flags.
    TestMesh mesh;
    ByteVector bytes = mesh.Save();
    // The last two flags, drawing and precise, hold 1 and 0 in four bytes each, low byte first.
    // Swapping the bytes 8 and 4 from the end makes them 0 and 1. Changing one alone would be
    // rejected, as the cases with drawing 0 and precise 1 show.
    std::swap(bytes[bytes.size() - 8], bytes[bytes.size() - 4]);
    mesh.Restore(bytes);
    EXPECT_FALSE(mesh.IsInitialized() || mesh.Inside().IsUseDrawingPoint());

    RandomMeshEdits edits(mesh, 6);
    edits.Apply(60);
    TestMesh loaded;
    loaded.Restore(mesh.Save());
    edits.oracle.ExpectMatches(loaded);
    EXPECT_TRUE(loaded.Section(0).ModifyDrawingPoints().empty());
}

TEST(MeshArchive, AnUndoRecordHasEmptySectionsAndIsNotLeftInsideAScope) {
    const SectionLimit limit(10);
    BusyMesh busy(30);
    // Opened before saving, so that the record is written from within the scope.
    const OzmTgStatusNotificationCache scope(&busy.mesh.Inside(), 0);
    BytesFile file(busy.mesh.Save(/*bWithContents=*/false));
    OzmArchive ar(&file, OzmArchive::LOAD | OzmArchive::UNDO);
    TestMesh loaded;
    ar >> std::pair<OzmTgMultiTriangle*, bool>(&loaded, false);
    EXPECT_EQ(loaded.Inside().GetSectionCount(), busy.mesh.Inside().GetSectionCount());
    // The sections exist but hold no vertices, so iteration ends where it begins.
    EXPECT_EQ(loaded.GetBeginVertex(), loaded.GetEndVertex());
    EXPECT_TRUE(loaded.Inside().IsEnableDeflag());
}

TEST(MeshArchive, DamagedBytesAreRejectedOrSafeToUse) {
    const SectionLimit limit(12);
    const BusyMesh busy(14);
    const ByteVector good = busy.mesh.Save(true, true);
    // The fixed seed damages the same places in each run, so a failure can be repeated.
    std::mt19937 random(1);
    int nLoaded = 0;
    for (int trial = 0; trial < 400; ++trial) {
        ByteVector bytes = good;
        const std::size_t at = random() % bytes.size();
        if (trial % 10 == 0) {
            // The new length is below the old one, so these bytes are always cut short.
            bytes.resize(at);
        } else {
            // Odd trials write a value from 0 to 7, even ones any byte value.
            bytes[at] = static_cast<std::uint8_t>(trial % 2 ? random() % 8 : random());
        }
        TestMesh mesh;
        if (ArchiveFailureOf([&] { mesh.Restore(bytes, true, true); }) != OzmArchiveException::none) continue;
        ASSERT_EQ(bytes.size(), good.size());
        ++nLoaded;
        // The answer does not matter here; the audit only has to get through contents that may be
        // wrong.
        mesh.IsValid();
        MeshIndices found;
        for (auto it = mesh.GetBeginVertex(); it != mesh.GetEndVertex(); ++it) {
            std::int64_t id = 0;
            mesh.GetAllTriangleFromVertex(it.GetIndex(), found);
            mesh.GetVertexData(it.GetIndex(), busy.key, &id);
        }
        float box[6];
        mesh.Inside().GetMinMaxBox({0, 1}, tg::kTriangle, 5, box);
        // The corners come from the oracle of the undamaged mesh and may name records that the
        // damage altered. Results are ignored, since such edits may be refused.
        for (const auto& [triangle, corners] : busy.edits.oracle.triangles) {
            mesh.AddTriangle(MeshCorners{corners[1], corners[2], busy.edits.oracle.points.rbegin()->first}.data(),
                             nullptr);
            mesh.RemoveTriangle(triangle);
        }
    }
    // If almost all trials were rejected, the calls above would hardly be exercised.
    EXPECT_GT(nLoaded, 40);
}

}  // namespace
}  // namespace ozn::test
