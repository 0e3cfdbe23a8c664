/*
 * Checks how polygon sets are written to an archive and read back. Random sets must survive plain,
 * compressed and undo archives, and one small set must give exactly the bytes spelled out by hand.
 * Other tests assemble archives with the Bytes builder to show how numbers are reassigned, which
 * unknown data is skipped and which input is refused. Store and Load wrap the bare archive calls,
 * and results are compared as PolygonSetContents.
 */
#include <gtest/gtest.h>

#include <random>

#include "ozn_model/polygon/PolygonSetContents.h"
#include "support/ArchiveBytes.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using Loops = std::vector<Indices>;

// The points come first, since corners refer to numbers 1 to 300. The opening triangle ensures
// that a hole always has a polygon to go into and that a group never picks from zero polygons.
void FillAtRandom(OzmDefaultPolygonSet& set, std::mt19937& random) {
    AddSamplePoints(set, 300);
    const auto pick = [&](std::int64_t last) {
        // Eight entries are the most any call reads: a strip or fan has at most 5 + 1 = 6
        // triangles and so 8 corners.
        Indices indices(8);
        for (std::int64_t& i : indices) i = 1 + random() % last;
        return indices;
    };
    AddPolygon(set, {1, 2, 3});
    for (int i = 0; i < 200; ++i) {
        const Indices vertices = pick(300), vectors = pick(300);
        // May be 0, so empty polygons, holes and groups take part as well. Strips and fans add 1
        // because they refuse zero triangles.
        const std::uint64_t count = random() % 6;
        switch (random() % 5) {
            case 0:
                set.AddPolygon(count, vertices.data(), vectors.data());
                break;
            case 1:
                set.AddInnerLoopToLastPolygon(count, vertices.data(), vectors.data());
                break;
            case 2:
                set.AddTriStrip(count + 1, vertices.data(), vectors.data());
                break;
            case 3:
                set.AddTriFan(count + 1, vertices.data(), vectors.data());
                break;
            default:
                set.AddPolygonGroup(count, pick(set.GetAllPolygonIndex(0, nullptr)).data());
        }
    }
}

PolygonSetContents Load(const ByteVector& bytes, bool compress = false) {
    OzmDefaultPolygonSet set;
    LoadBare(
        bytes, [&](OzmArchive& ar) { ar >> set; }, compress);
    return PolygonSetContents(set);
}

ByteVector Store(const OzmPolygonSet& set, bool compress = false) {
    return StoreBare([&](OzmArchive& ar) { ar << set; }, compress);
}

Bytes Header(int mode = 2, int indexSize = 8) { return Bytes().I32(1).I32(mode).I32(2).I32(indexSize); }

/// A header, vertex 7, and polygons 20 and 10 of that one corner.
Bytes TwoPolygons() {
    // One corner at vertex 7. Polygon 20 is written before 10, so they load as polygons 1 and 2.
    // The closing 99 is left to the caller, who can append more tables.
    const Bytes polygon = Bytes().I32(0).I64(1).I64(7);
    Bytes bytes = Header().I32(10120).I32(24).I64(1).I64(7).Xyz(1, 2, 3).I32(9);
    return bytes.I32(10140).I32(0).I64(2).I64(20).Block(polygon).I64(10).Block(polygon).I32(9);
}

TEST(PolygonSetArchive, RandomSetsSurviveEveryKindOfArchive) {
    // A fixed seed gives the same sets on every run.
    std::mt19937 random(1);
    for (const auto mode : {OZM_NORM_VEC_MODE_PER_TVERTEX, OZM_NORM_VEC_MODE_PER_VERTEX, OZM_NORM_VEC_MODE_NONE}) {
        OzmDefaultPolygonSet set(mode);
        FillAtRandom(set, random);
        const PolygonSetContents expected(set);
        for (const bool compress : {false, true}) EXPECT_EQ(Load(Store(set, compress), compress), expected);

        // The undo archive is loaded into the very set it was stored from, so loading has to
        // replace the old contents rather than add to them.
        OzuMemFile file;
        OzmArchive out(&file, OzmArchive::STORE | OzmArchive::UNDO);
        (out << set).Close();
        file.Seek(0, OzuFile::FROM_BEGIN);
        OzmArchive in(&file, OzmArchive::LOAD | OzmArchive::UNDO);
        in >> set;
        EXPECT_EQ(PolygonSetContents(set), expected);
        EXPECT_EQ(set.GetDataType(), OZM_POLYGON_SET_TYPE_WITH_INNER_LOOP);
    }
}

TEST(PolygonSetArchive, BytesAreFixedAndDamageIsSurvived) {
    OzmDefaultPolygonSet set(OZM_NORM_VEC_MODE_PER_TVERTEX);
    EXPECT_EQ(Store(set), Header(0, 1).I32(99).Get());
    set.AddVertex({1, 2, 3});
    set.AddVertex({4, 5, 6});
    set.AddVector({0, 0, 1});
    const std::int64_t vertices[] = {2, 1, 2}, vectors[] = {1, 1, 1};
    set.AddPolygon(2, vertices, vectors);
    set.AddInnerLoopToLastPolygon(1, vertices, vectors);
    set.AddTriStrip(1, vertices, vectors);
    set.AddTriFan(1, vertices, vectors);
    set.AddPolygonGroup({3, 1});

    for (const bool compress : {false, true}) {
        Bytes b(compress);
        // After the corner count come pairs of vertex and vector: (2, 1), (1, 1), (2, 1).
        const Bytes triangle = b.Inner().I32(1).I64(3).I64(2).I64(1).I64(2).I64(1).I64(1).I64(1);
        // The last number is the required index size: 2 + 1 + 3 + 3 corners and the reserved one
        // make 10, which takes four binary digits.
        b.I32(1).I32(0).I32(0).I32(4);
        b.I32(10120).I32(24).I64(2).I64(1).Xyz(1, 2, 3).I64(2).Xyz(4, 5, 6).I32(9);
        b.I32(10130).I32(24).I64(1).I64(1).Xyz(0, 0, 1).I32(9);
        b.I32(10140).I32(0).I64(3);
        // With a hole, the loop count 2 and the loop sizes 2 and 1 come ahead of the pairs.
        b.I64(1).Block(b.Inner().I32(3).I64(2).I64(2).I64(1).I64(2).I64(1).I64(1).I64(1).I64(2).I64(1));
        b.I64(2).Block(triangle).I64(3).Block(triangle).I32(9);
        b.I32(10150).I32(0).I64(1).I64(1).Block(b.Inner().I64(2).I64(3).I64(1)).I32(9);
        // Strips and fans are stored by their first and last polygon, both included, so a single
        // triangle repeats its number.
        b.I32(10170).I32(16).I64(1).I64(1).I64(2).I64(2).I32(9);
        b.I32(10180).I32(16).I64(1).I64(1).I64(3).I64(3).I32(9).I32(99);
        EXPECT_EQ(Store(set, compress), b.Get());

        // Whatever a damaged file loads as can be saved again.
        for (std::size_t i = 0; i < b.Get().size(); ++i) {
            ByteVector damaged = b.Get();
            // Each byte is damaged in turn: at even positions all bits flip, at odd ones the top
            // bit is kept.
            damaged[i] ^= i % 2 ? 0x7F : 0xFF;
            OzmDefaultPolygonSet loaded;
            try {
                LoadBare(
                    damaged, [&](OzmArchive& ar) { ar >> loaded; }, compress);
            } catch (const OzuException&) {
                // Refusing the damage with the library's own exception is fine; any other
                // exception fails the test.
                continue;
            }
            EXPECT_NO_THROW(Store(loaded)) << i;
        }
    }
}

TEST(PolygonSetArchive, RenumbersAndSkipsWhatItDoesNotKnow) {
    Bytes b = Header();
    // Records of 32 bytes hold 24 bytes of coordinates and 8 more that are skipped. Vertices 0 and
    // 1 of the archive become 1 and 2.
    b.I32(10120).I32(32).I64(2).I64(0).Xyz(1, 0, 0).F64(-1).I64(1).Xyz(2, 0, 0).F64(-1).I32(9);
    b.I32(555).I32(300).I64(1).I64(1).Raw(std::string(300, 'x')).I32(9);
    b.I32(556).I32(0).I64(1).I64(1).Block(Bytes().F64(1)).I32(9);
    // A second vertex table carries on the numbering, so 32768 becomes 3 and the corners 32768, 0,
    // 1 read 3, 1, 2. A record size of 0 means that each record is a block with its own length,
    // and the byte left over at its end is passed over.
    b.I32(10120).I32(0).I64(1).I64(32768).Block(Bytes().Xyz(3, 0, 0).U8(1)).I32(9);
    b.I32(10140).I32(0).I64(1).I64(0).Block(Bytes().I32(0).I64(3).I64(32768).I64(0).I64(1).U8(1)).I32(9);
    b.I32(10150).I32(0).I64(1).I64(1).Block(Bytes().I64(1).I64(0).U8(1)).I32(9).I32(99);
    const PolygonSetContents contents = Load(b.Get());
    EXPECT_EQ(contents.vertices, (std::vector<Xyz>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    EXPECT_EQ(contents.polygons, (std::vector<Loops>{{{3, 1, 2}}}));
    EXPECT_EQ(contents.groups, Loops{{1}});
}

TEST(PolygonSetArchive, DropsStripsWithoutSense) {
    Bytes b = TwoPolygons().I32(10170).I32(16).I64(4);
    // Polygon 5 does not exist, which rules out the first two. Since 20 loads as 1 and 10 as 2,
    // the third would run backwards from 2 to 1, and only the last is kept.
    for (const auto& [first, last] : {std::pair(5, 10), {20, 5}, {10, 20}, {20, 10}}) b.I64(1).I64(first).I64(last);
    EXPECT_EQ(Load(b.I32(9).I32(99).Get()).strips, (Loops{{1, 2}}));
}

TEST(PolygonSetArchive, PerVertexSetsLoadWithTooFewOrTooManyVectors) {
    OzmDefaultPolygonSet set(OZM_NORM_VEC_MODE_PER_VERTEX);
    AddSamplePoints(set, 3);
    AddPolygon(set, {1, 2, 3});
    // Four vertices now face three vectors. Loading adds a zero vector for the fourth, while the
    // surplus of five vectors made further down comes back as it is.
    set.AddVertex({});
    PolygonSetContents padded(set);
    padded.vectors.push_back({});
    EXPECT_EQ(Load(Store(set)), padded);

    set.AddVector({1, 0, 0});
    set.AddVector({0, 1, 0});
    EXPECT_EQ(Load(Store(set)), PolygonSetContents(set));
}

TEST(PolygonSetArchive, APerVertexFileThatListsVerticesAfterItsPolygonsLoadsAsItStores) {
    const Bytes vertex = Bytes().I32(10120).I32(24).I64(1);
    Bytes b = Header(OZM_NORM_VEC_MODE_PER_VERTEX).Raw(vertex).I64(1).Xyz(1, 2, 3).I32(9);
    b.I32(10130).I32(24).I64(1).I64(1).Xyz(0, 0, 1).I32(9);
    b.I32(10140).I32(0).I64(1).I64(1).Block(Bytes().I32(0).I64(1).I64(1)).I32(9);
    // This vertex arrives after the vectors and polygons have been read, yet it must get a vector
    // too. Otherwise the loaded set would gain one only on its next trip through an archive.
    b.Raw(vertex).I64(2).Xyz(4, 5, 6).I32(9).I32(99);

    OzmDefaultPolygonSet set;
    LoadBare(b.Get(), [&](OzmArchive& ar) { ar >> set; });
    const PolygonSetContents loaded(set);
    EXPECT_EQ(loaded.vectors.size(), loaded.vertices.size());
    const ByteVector stored = Store(set);
    EXPECT_EQ(Load(stored), loaded);
    OzmDefaultPolygonSet again;
    LoadBare(stored, [&](OzmArchive& ar) { ar >> again; });
    EXPECT_EQ(Store(again), stored);
}

TEST(PolygonSetArchive, RefusesBadCountsAndReferences) {
    // Opens a further polygon table with one record, so each case supplies just the faulty block.
    const auto polygon = [] { return TwoPolygons().I32(10140).I32(0).I64(1).I64(1); };
    const char* const tooLarge = "This polygon model is too large and this program cannot open it.";
    // Each archive is well formed up to its one flaw, so the expected text belongs to that flaw.
    // The counts of 2 to the power 40 have no data behind them and must end at the end of the
    // file. Vertex 8 is unknown because only 7 was listed, and the first group must be numbered 1,
    // not 2.
    const std::pair<const char*, Bytes> cases[] = {
        {tooLarge, Header(2, 64)},
        {tooLarge, Header(2, -1)},
        {"IsSupportedNormalVectorMode(eNormalVectorMode)", Header(-1)},
        {"iCode == iValue", Header().I32(10120).I32(24).I64(0).I32(99)},
        {"nItem >= 0", Header().I32(10120).I32(24).I64(-1)},
        {"m_nBytePerRecord >= 0", Header().I32(10120).I32(-24).I64(1)},
        {"endOfFile", Header().I32(10120).I32(24).I64(std::int64_t{1} << 40)},
        {"nByteRead <= m_nBytePerRecord", Header().I32(10120).I32(16).I64(1).I64(1).Xyz(0, 0, 0)},
        {"nRead != 0", Header().I32(555).I32(8).I64(1).I64(1)},
        {"m_nSerialSize >= 0", polygon().I32(-1)},
        {"nCurrentPos - m_nHeadPos <= m_nSerialSize", polygon().I32(4).I32(0).I64(1).I64(7)},
        {"nCount >= 0", polygon().Block(Bytes().I32(2).I64(-1))},
        {"endOfFile", polygon().Block(Bytes().I32(0).I64(std::int64_t{1} << 40))},
        {"itFound != zIndexMap.end()", polygon().Block(Bytes().I32(0).I64(1).I64(8))},
        {"iGroup == iOldIndex", TwoPolygons().I32(10150).I32(0).I64(1).I64(2).Block(Bytes().I64(0))},
    };
    for (const auto& entry : cases) EXPECT_EQ(FailureOf([&] { Load(entry.second.Get()); }), entry.first);
}

}  // namespace
}  // namespace ozn::test
