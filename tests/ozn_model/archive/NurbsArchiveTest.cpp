/*
 * Compares stored curves and surfaces with records assembled by hand, and loads such records back.
 * The byte builders mirror the object builders: CircleBytes sits inside HelixBytes as Circle()
 * sits inside Helix(), so a change to one side needs the same change on the other. The version is
 * a parameter of the byte builders, which lets one test load records from version 0 to 4.
 */
#include "ozn/model/archive/OzmNurbsArchive.h"

#include <gmock/gmock.h>

#include "support/ArchiveBytes.h"
#include "support/SampleNurbs.h"

namespace ozn::test {
namespace {

// Together these run from 1 to 12, and the scalars passed after them carry the numbers on. A
// parameter record is then a plain run that Counting can spell, and two swapped fields would break
// it.
constexpr double A[] = {1, 2, 3}, B[] = {4, 5, 6}, C[] = {7, 8, 9}, D[] = {10, 11, 12};

/// The doubles first, first + 1, ... last.
Bytes Counting(Bytes bytes, int first, int last) {
    for (int i = first; i <= last; ++i) bytes.F64(i);
    return bytes;
}

/// SampleCurve(0, 2, -1), with the given codes.
Bytes CurveData(Bytes bytes, int closed, int type) {
    // 0xFFFF is the -1 given to SampleCurve, cut to 16 bits. The first two numbers are the order
    // and the count, whose sum, 4, is the number of knots.
    bytes.I32(2).I32(2).U16(2).U16(0xFFFF).U16(closed).U16(type).U16(0);
    return bytes.F64(0).F64(0).F64(1).F64(1).Xyz(0, 0, 1).Xyz(2, 4, 2);
}

Bytes CircleBytes(const Bytes& form, int version) {
    // Data and shape stand in separate blocks behind the version. The code 3 appears twice, as the
    // type in the data and as the first field of the shape.
    return form.Inner().U16(version).Block(CurveData(form, 2, 3)).Block(Counting(form.Inner().U16(3), 1, 12));
}

OzmNwCurveValue Circle() {
    const auto curve = SampleCurve(0, 2, -1);
    _ac_circle* circle = nullptr;
    ac_CreateCircle(A, B, C, 10, 11, 12, &circle);
    ac_SetNbcCircle(curve, circle);
    ac_SetNbcOpnCls(curve, 2);
    return curve;
}

Bytes HelixBytes(const Bytes& form, int version) {
    // Orders 2 and 2, then counts 2 and 3, which call for 4 + 5 knots and 2 * 3 poles with a
    // weight each. The flags that follow must match the ones set in Helix().
    Bytes data = form.Inner().I32(2).I32(2).I32(2).I32(3).U16(0).U16(1).U16(2).U16(0).U16(0).U16(3).U16(9);
    for (const double knot : {0, 0, 1, 1, 0, 0, 1, 2, 2}) data.F64(knot);
    for (int i = 0; i < 6; ++i) data.Xyz(i / 3, i % 3, 0).F64(1);
    // The circle is a full record with its own version, 4, whatever version the surface has. It
    // comes right after the four vectors, ahead of 13 to 16, unlike its place among the arguments
    // of ac_CreateHelix.
    const Bytes shape = Counting(Counting(form.Inner().U16(9), 1, 12).Raw(CircleBytes(form, 4)), 13, 17);
    return form.Inner().U16(version).Block(data.U16(0).U16(1)).Block(shape);
}

OzmNfSurfaceValue Helix() {
    const auto surface = SampleSurface();
    _ac_helix* helix = nullptr;
    ac_CreateHelix(A, B, C, D, 13, 14, 15, 16, Circle(), 17, &helix);
    ac_SetNbfHelix(surface, helix);
    ac_SetNbfRationalFlag(surface, 1, 1);
    ac_SetNbfCloseFlag(surface, 0, 2);
    ac_SetNbfPoleFlag(surface, 1, 3);
    ac_SetNbfNormalDirection(surface, 1);
    return surface;
}

template <class Value>
ByteVector Stored(const Value& value, bool compress = false) {
    return StoreBare([&](OzmArchive& ar) { ar << value; }, compress);
}

template <class Value>
Value Loaded(const Bytes& record, bool compress = false) {
    Value value;
    LoadBare(
        Bytes().U8(1).Raw(record).Get(), [&](OzmArchive& ar) { ar >> value; }, compress);
    return value;
}

TEST(NurbsArchive, MatchesHandWrittenBytes) {
    for (const bool compress : {false, true}) {
        const Bytes helix = HelixBytes(Bytes(compress), 4);
        const ByteVector expected = Bytes().U8(1).Raw(helix).Get();
        EXPECT_EQ(Stored(Helix(), compress), expected);
        // A loaded surface is checked by storing it again, which covers its fields without a
        // getter for each.
        EXPECT_EQ(Stored(Loaded<OzmNfSurfaceValue>(helix, compress), compress), expected);
    }
    EXPECT_EQ(Stored(OzmNwCurveValue()), ByteVector{0});
}

TEST(NurbsArchive, LinesPlanesAndSpheresKeepTheirParameters) {
    // Looks at the last block alone, since the bytes before it depend on the sample object. The
    // count is the number of doubles: a line has two vectors and two scalars, 8 in all, and a
    // sphere four vectors and five scalars, 17.
    const auto expectEnding = [](const auto& value, int type, int count) {
        const ByteVector bytes = Stored(value), ending = Bytes().Block(Counting(Bytes().U16(type), 1, count)).Get();
        EXPECT_EQ(ByteVector(bytes.end() - std::ssize(ending), bytes.end()), ending);
        std::decay_t<decltype(value)> loaded;
        LoadBare(bytes, [&](OzmArchive& ar) { ar >> loaded; });
        EXPECT_EQ(Stored(loaded), bytes);
    };
    const auto curve = SampleCurve();
    _ac_line* line = nullptr;
    ac_CreateLine(A, B, 7, 8, &line);
    ac_SetNbcLine(curve, line);
    expectEnding(curve, 1, 8);

    const auto surface = SampleSurface();
    _ac_plane* plane = nullptr;
    ac_CreatePlane(A, B, C, D, 13, 14, 15, 16, &plane);
    ac_SetNbfPlane(surface, plane);
    expectEnding(surface, 1, 16);
    _ac_sphere* sphere = nullptr;
    ac_CreateSphere(A, B, C, D, 13, 14, 15, 16, 17, &sphere);
    ac_SetNbfSphere(surface, sphere);
    expectEnding(surface, 4, 17);
}

TEST(NurbsArchive, OlderVersionsLackWhatCameLater) {
    // The record carries the later fields at each version, so the loader has to pass over what its
    // version did not have.
    for (int version = 0; version <= 4; ++version) {
        const auto curve = Loaded<OzmNwCurveValue>(CircleBytes(Bytes(), version));
        const auto surface = Loaded<OzmNfSurfaceValue>(HelixBytes(Bytes(), version));
        std::int32_t isCircle, normal, curveClosed, surfaceClosed, isHelix;
        ac_CheckNbcAnalytic(curve, &isCircle);
        ac_GetNbfNormalDirection(surface, &normal);
        ac_GetNbcOpnCls(curve, &curveClosed);
        ac_GetNbfOpnCls(surface, 0, &surfaceClosed);
        ac_CheckNbfAnalytic(surface, &isHelix);
        // The closed code 2 is kept from version 3 on; an older record yields 1 instead.
        const int closed = version >= 3 ? 2 : 1;
        EXPECT_THAT((std::array{isCircle, normal, curveClosed, surfaceClosed, isHelix}),
                    testing::ElementsAre(version >= 1, version >= 2, closed, closed, version >= 4));
    }
}

TEST(NurbsArchive, FalseCountsAreRefused) {
    const auto failure = [](std::int32_t order, std::int32_t count) {
        const Bytes data = Counting(Bytes().I32(order).I32(count).U16(3).U16(0).U16(0).U16(0).U16(0), 1, 10);
        return ArchiveFailureOf([&] { Loaded<OzmNwCurveValue>(Bytes().U16(4).Block(data)); });
    };
    EXPECT_EQ(failure(0, 2), OzmArchiveException::generic);
    EXPECT_EQ(failure(2, -1), OzmArchiveException::generic);
    // Order plus count gives the number of knots. 2 + INT32_MAX overflows 32 bits and is refused
    // at once, while 2 + (INT32_MAX - 2) just fits, so that load fails later, when the ten doubles
    // run out.
    EXPECT_EQ(failure(2, INT32_MAX), OzmArchiveException::generic);
    EXPECT_EQ(failure(2, INT32_MAX - 2), OzmArchiveException::endOfFile);
}

}  // namespace
}  // namespace ozn::test
