// Documents whose polygon records were altered after saving: a loader must refuse what would break a volume or a
// polyline, and take what it can still make sense of.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/polygon/OzmMultiPolyline.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/polygon/OzmTriangleSetSection.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "support/ErrorLog.h"
#include "support/References.h"

namespace ozn::test {
namespace {

// Must equal the text that FailureOf returns when nothing fails. In the tables it marks the cases
// that are expected to load.
constexpr char kLoaded[] = "(did not fail)";

std::string LoadFailure(const ByteVector& bytes) {
    // Each attempt loads into a model of its own, so a load that stops halfway leaves nothing
    // behind for the next case.
    return FailureOf([&] { LoadModel(TestModel(), bytes); });
}

// The offsets come from byte searches and need not be aligned, hence the copying. Nothing checks
// the range: the caller must keep the whole value inside the vector.
void PutU32(ByteVector& bytes, std::size_t at, std::uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
void PutI64(ByteVector& bytes, std::size_t at, std::int64_t value) { std::memcpy(&bytes[at], &value, 8); }
std::uint32_t GetU32(const ByteVector& bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

// ---- Section elements of a triangle set ----

/// A strip of four triangles.
void FillTriangles(OzmTriangleSet& set) {
    OzmTgMultiTriangleCreator creator(false, 4, 6);
    // The integer division comes before the cast, giving (0,0), (0,1), (1,0), (1,1), (2,0), (2,1).
    // Each triangle then uses three consecutive points.
    for (int i = 0; i < 6; ++i) creator.AddPoint(static_cast<float>(i / 2), static_cast<float>(i % 2), 0, nullptr);
    for (int i = 0; i < 4; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
    ASSERT_TRUE(creator.Create(&set, nullptr, nullptr));
}

/// Where a volume lists its triangle set's section elements: the count, then the owner's object index and one
/// index per element, each of four bytes in an uncompressed file. Found as a count followed by that many distinct
/// indices.
std::vector<std::size_t> SectionListsIn(const ByteVector& bytes, std::int64_t count) {
    const ByteVector head = Bytes().I64(count).Get();
    std::vector<std::size_t> found;
    // For two elements this is 8 + 4 * 3 = 20 bytes: the count, the owner and two entries.
    const std::size_t length = 8 + 4 * static_cast<std::size_t>(count + 1);
    // Moves on by a single byte after each hit, because a list can begin at any offset.
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), head.begin(), head.end())) != bytes.end(); ++it) {
        const auto at = static_cast<std::size_t>(it - bytes.begin());
        // Later hits lie further back still, so none of them could fit either.
        if (at + length > bytes.size()) break;
        std::vector<std::uint32_t> indices;
        for (std::size_t i = at + 8; i < at + length; i += 4) indices.push_back(GetU32(bytes, i));
        std::ranges::sort(indices);
        // Zero would be a null reference, and the bound of 0x10000 rejects most chance hits on
        // other data. It remains a guess by shape, which is why the caller insists on an exact
        // number of lists.
        const bool plausible =
            indices.front() != 0 && indices.back() < 0x10000 && std::ranges::adjacent_find(indices) == indices.end();
        if (plausible) found.push_back(at);
    }
    return found;
}

TEST(DamagedPolygonFiles, AListOfSectionElementsMustFitItsVolume) {
    const TestModel model;
    for (const char* name : {"first", "second"}) {
        FillTriangles(*Named(OzaCreatePolygonVolume(AddRep(model)), name)->InitializePolygonSetByTriangleSet());
    }
    std::int64_t sections = 0;
    for (const OzmObjectPtr& object : ObjectsOf(model))
        sections += !object.DynamicCast<OzmTriangleSetSection>().IsNull();
    // Both volumes get the same triangles, so each has half of the elements.
    const std::int64_t perVolume = sections / 2;
    // One patch overwrites the second entry of a list, so there must be at least two.
    ASSERT_GE(perVolume, 2);
    const ByteVector saved = SaveModel(model);
    const std::vector<std::size_t> lists = SectionListsIn(saved, perVolume);
    ASSERT_EQ(lists.size(), 2u);
    // The owner follows the eight-byte count, and the entries follow the four-byte owner.
    const std::size_t first = lists[0], owner = first + 8, entry = owner + 4;
    const std::uint32_t otherVolume = GetU32(saved, lists[1] + 8);
    // The unpatched file has to load, or the failures below would prove nothing about the patches.
    ASSERT_EQ(LoadFailure(saved), kLoaded);

    // The failure is the text of the condition that the loader checks, so rewording a condition
    // there means changing it here.
    const struct {
        const char* what;
        std::function<void(ByteVector&)> patch;
        std::string failure;
    } cases[] = {
        {"one element short", [&](ByteVector& b) { PutI64(b, first, perVolume - 1); },
         "zSet.IsInitialized() && nSection == zSet.GetSectionCount()"},
        {"the other volume as owner", [&](ByteVector& b) { PutU32(b, owner, otherVolume); }, "pzOwner == this"},
        {"no owner", [&](ByteVector& b) { PutU32(b, owner, 0); }, "pzOwner == this"},
        {"a null element", [&](ByteVector& b) { PutU32(b, entry + 4, 0); }, "!pzSection.IsNull()"},
        // An empty list is always taken: the set makes its own elements.
        {"no elements, whatever the owner",
         [&](ByteVector& b) {
             // Only the count changes. The old entries stay in the file behind it, unread.
             PutI64(b, first, 0);
             PutU32(b, owner, otherVolume);
         },
         kLoaded},
    };
    for (const auto& [what, patch, failure] : cases) {
        SCOPED_TRACE(what);
        ByteVector bytes = saved;
        patch(bytes);
        EXPECT_EQ(LoadFailure(bytes), failure);
        // Refused files end here. For a file that loads, the volumes must also be usable.
        if (failure != kLoaded) continue;
        const TestModel loaded;
        LoadModel(loaded, bytes);
        for (const char* name : {"first", "second"}) {
            const OzmTriangleSet* set = FindNamed<OzmPolygonVolume>(loaded, name)->GetTriangleSetNotForEdit();
            ASSERT_NE(set, nullptr);
            EXPECT_TRUE(set->IsValid());
            // All four triangles survive, even in the volume whose element list was emptied.
            EXPECT_EQ(set->GetValidTriangleCount(), 4);
        }
        // Saving again must write a consistent list, so that the damage does not live on in the
        // new file.
        EXPECT_EQ(LoadFailure(SaveModel(loaded)), kLoaded);
    }
}

// ---- Polylines ----

TEST(DamagedPolygonFiles, PolylineArraysMustKeepTheirReservedEntriesAndOrder) {
    const TestModel model;
    const auto lines = Named(OzaCreateMultiPolyline(AddRep(model), OZM_POLYLINE_SET_TYPE_POINT_ARRAY), "lines");
    // The two vertices are added behind a reserved entry at index 0, which is why the file holds
    // three coordinates, the first of them (0, 0, 0).
    lines->AddPolyline();
    lines->AddVertexForLastPolyline(_qh_vec{1.5, 2.5, 3.5});
    lines->AddVertexForLastPolyline(_qh_vec{4.5, 5.5, 6.5});
    // Type; three coordinates; no t-vertices; the starts 0 and 1.
    const ByteVector contents = Bytes()
                                    .I32(OZM_POLYLINE_SET_TYPE_POINT_ARRAY)
                                    .I32(3)
                                    .Xyz(0, 0, 0)
                                    .Xyz(1.5, 2.5, 3.5)
                                    .Xyz(4.5, 5.5, 6.5)
                                    .I64(0)
                                    .I64(2)
                                    .I64(0)
                                    .I64(1)
                                    .Get();
    const ByteVector saved = SaveModel(model);
    const auto found = std::search(saved.begin(), saved.end(), contents.begin(), contents.end());
    ASSERT_NE(found, saved.end());
    const auto type = static_cast<std::size_t>(found - saved.begin()), coordinates = type + 4;
    // Counted from the type: the coordinate count at 4, three vertices of 24 bytes from 8, the
    // t-vertex count at 80, the number of starts at 88, the starts themselves at 96 and 104.
    const std::size_t starts = coordinates + 4 + 3 * 24 + 8, firstStart = starts + 8, lastStart = firstStart + 8;

    const struct {
        const char* what;
        std::function<void(ByteVector&)> patch;
        std::string failure;
    } cases[] = {
        // What an array leaves unread is skipped with the rest of the record.
        {"no coordinates", [&](ByteVector& b) { PutU32(b, coordinates, 0); },
         "!m_zCoordinates.empty() && !m_zPolylines.empty()"},
        {"no starts", [&](ByteVector& b) { PutI64(b, starts, 0); }, "!m_zCoordinates.empty() && !m_zPolylines.empty()"},
        {"an index array without t-vertices",
         [&](ByteVector& b) { PutU32(b, type, OZM_POLYLINE_SET_TYPE_INDEX_ARRAY); },
         "!IsIndexed() || !m_zTVertices.empty()"},
        {"a negative start", [&](ByteVector& b) { PutI64(b, firstStart, -1); },
         "m_zPolylines.front() >= 0 && std::ranges::is_sorted(m_zPolylines)"},
        {"a falling start", [&](ByteVector& b) { PutI64(b, firstStart, 2); },
         "m_zPolylines.front() >= 0 && std::ranges::is_sorted(m_zPolylines)"},
        {"a start past the vertices", [&](ByteVector& b) { PutI64(b, lastStart, 4); },
         "!IsKnownType() || m_zPolylines.back() <= GetTVertexCount()"},
        {"an empty last polyline", [&](ByteVector& b) { PutI64(b, lastStart, 3); }, kLoaded},
        {"an unknown type", [&](ByteVector& b) { PutU32(b, type, 7); }, kLoaded},
    };
    for (const auto& [what, patch, failure] : cases) {
        SCOPED_TRACE(what);
        ByteVector bytes = saved;
        patch(bytes);
        EXPECT_EQ(LoadFailure(bytes), failure);
    }
}

// ---- Set types ----

// A MeshN set goes into files as a default set, so a file of any other type without set data holds no set.
TEST(DamagedPolygonFiles, ASetTypeWithoutASetLoadsAsAVolumeWithoutASet) {
    const TestModel model;
    Named(OzaCreatePolygonVolume(AddRep(model)), "volume");
    const ByteVector saved = SaveModel(model);
    const ByteVector name = Bytes().Raw("volume").Get(), noSet = Bytes().I32(-1).I32(0).Get();
    const auto named = std::search(saved.begin(), saved.end(), name.begin(), name.end());
    // Starts at the name because these eight bytes are common enough to occur elsewhere. If the
    // name is missing, the search range is empty and the assertion below fails.
    const auto found = std::search(named, saved.end(), noSet.begin(), noSet.end());
    ASSERT_NE(found, saved.end());
    for (const std::int32_t type : {1, 3, -5}) {
        SCOPED_TRACE(type);
        ByteVector bytes = saved;
        // Replaces just the type, the -1. The zero after it still says that no set data follows.
        PutU32(bytes, static_cast<std::size_t>(found - saved.begin()), static_cast<std::uint32_t>(type));
        const TestModel loaded;
        LoadModel(loaded, bytes);
        const auto volume = FindNamed<OzmPolygonVolume>(loaded, "volume");
        ASSERT_TRUE(volume);
        EXPECT_EQ(volume->GetPolygonSetType(), OzmPolygonVolume::NULL_TYPE);
        EXPECT_EQ(volume->GetPolygonSet(), nullptr);
        // The altered type must not be carried along: saving writes -1 again, which makes the file
        // equal to the first one byte for byte.
        EXPECT_TRUE(SaveModel(loaded) == saved);
    }
}

}  // namespace
}  // namespace ozn::test
