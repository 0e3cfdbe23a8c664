/*
 * Takes an OzmPointArray through adding, cloning, transforming, storing, clearing and loading, and
 * checks that the clone is separate and the stored bytes are exact.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ozn/model/polygon/OzmPointArray.h"
#include "ozn_model/polygon/PolygonSetContents.h"
#include "support/ArchiveBytes.h"

namespace ozn::test {
namespace {

TEST(PointArray, HoldsClonesMovesAndStoresPoints) {
    OzmPointArray points;
    EXPECT_EQ(points.GetRequiredIndexSizeForNoxInternalUse(), 0);
    points.AddPoint({1, 2, 3});
    points.AddPoint({4, 5, 6});
    EXPECT_EQ(points.GetRequiredIndexSizeForNoxInternalUse(), 2);

    const std::unique_ptr<OzmMultiPointImpl> clone(points.CreateClone());
    // Transform returns the object itself. Point (1, 2, 3) becomes (-4 + 10, 2 + 20, 6 + 30); the
    // query counts both points but writes one.
    EXPECT_EQ(clone->Transform(1e-12, kTurnScaleMove), clone.get());
    _qh_vec out[2] = {};
    EXPECT_EQ(clone->GetAllPoint(1, out), 2u);
    EXPECT_EQ(ToXyz(out[0]), (Xyz{6, 22, 36}));
    EXPECT_EQ(ToXyz(out[1]), Xyz{});

    const ByteVector bytes = StoreBare([&](OzmArchive& ar) { ar << points; });
    EXPECT_EQ(bytes, Bytes().I32(2).Xyz(1, 2, 3).Xyz(4, 5, 6).Get());
    points.ClearAll();
    EXPECT_EQ(points.GetAllPoint(0, nullptr), 0u);
    LoadBare(bytes, [&](OzmArchive& ar) { ar >> points; });
    EXPECT_EQ(points.GetAllPoint(2, out), 2u);
    EXPECT_EQ(ToXyz(out[1]), (Xyz{4, 5, 6}));
}

}  // namespace
}  // namespace ozn::test
