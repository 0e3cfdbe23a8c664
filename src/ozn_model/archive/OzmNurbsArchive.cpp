/*
 * Stores NURBS curves and surfaces in an archive and builds them again from it. A record is a
 * version number followed by two size blocks: first the spline data, then the analytic shape
 * behind it, with its parameters if it is of a supported type. Loading creates the spline from the
 * first block and attaches the shape from the second, so the order is fixed. The version read at
 * the start decides which fields and shapes the readers expect. A helix surface carries a complete
 * curve record inside its analytic block, so the surface functions call the public curve
 * functions.
 */
#include "ozn/model/archive/OzmNurbsArchive.h"

#include <array>
#include <limits>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/brep/geometry/OzmNurbsValue.h"
#include "ozn/support/Analytic.h"
#include "ozn_utility/error/OutOfMemory.h"

/// Calls a NURBS function. A failure is thrown with the function's name as its text, running out of memory as such.
#define CHECKED_CALL(function, ...) ::ozn::RequireNurbs(function(__VA_ARGS__), #function)

namespace ozn {
namespace {

// The first version to hold each thing.
constexpr std::uint16_t kVersionCircleAndSphere = 1;
constexpr std::uint16_t kVersionSurfaceOrientation = 2;
constexpr std::uint16_t kVersionPeriodic = 3;
constexpr std::uint16_t kVersionHelix = 4;
// Writers stamp each record with this. Readers only compare the stored version with the minimums
// above and do not refuse a higher one. A new field needs its own constant, a higher value here
// and a version test in the reader.
constexpr std::uint16_t kCurrentVersion = kVersionHelix;

// The highest value of each code. Anything outside 0 to that is stored and read as -1.
constexpr std::int32_t kMaxFlag = 1;
constexpr std::int32_t kMaxClosed = 2;
constexpr std::int32_t kMaxPole = 3;
constexpr std::int32_t kMaxCurveType = 6;
constexpr std::int32_t kMaxSurfaceType = 9;

// Each value serves both as the direction argument of the library calls and as an index into
// PerDirection.
constexpr std::int32_t kDirections[] = {0, 1};

using Point = std::array<double, 4>;
using PerDirection = std::array<std::int32_t, 2>;

void st_WriteCode(OzmArchive& ar, std::int32_t code, std::int32_t max) {
    // The cast turns -1 into 65535. A curve type of 7, above the maximum of 6, is therefore stored
    // as 65535.
    ar << static_cast<std::uint16_t>(0 <= code && code <= max ? code : -1);
}

std::int32_t st_ReadCode(OzmArchive& ar, std::int32_t max) {
    const std::int32_t code = ar.ReadValue<std::uint16_t>();
    // 65535 lies above each maximum and so comes back as -1, as does a code that this reader does
    // not know.
    return code <= max ? code : -1;
}

/// Older versions knew only open and closed.
std::int32_t st_ReadClosedCode(OzmArchive& ar, std::uint16_t version) {
    const std::int32_t code = st_ReadCode(ar, kMaxClosed);
    // In a record older than kVersionPeriodic a 2 becomes 1, while 0, 1 and -1 stay as they are.
    return version >= kVersionPeriodic ? code : std::min(code, 1);
}

std::int32_t st_KnotCount(OzmArchive& ar, std::int32_t order, std::int32_t count) {
    // The test subtracts because the sum itself could overflow: for order 4 and count 2147483645
    // it compares 4 with 2 and fails. Order 4 with count 7 passes and gives 11 knots. Afterwards
    // both values are known to be at least 1.
    if (order < 1 || count < 1 || order > std::numeric_limits<std::int32_t>::max() - count) ar.Fail();
    return order + count;
}

/// The vectors and numbers of an analytic record, in their stored order.
template <std::size_t VectorCount, std::size_t NumberCount>
struct Parameters {
    double v[VectorCount][3];
    double d[NumberCount];

    // Vectors and numbers can be written apart because a helix stores its curve between them.
    void WriteVectors(OzmArchive& ar) const { ar.WriteArray<double>(v, VectorCount); }
    void WriteNumbers(OzmArchive& ar) const { ar.WriteArray<double>(d, NumberCount); }
    void Write(OzmArchive& ar) const {
        WriteVectors(ar);
        WriteNumbers(ar);
    }

    void ReadVectors(OzmArchive& ar) { ar.ReadArray<double>(v, VectorCount); }
    void ReadNumbers(OzmArchive& ar) { ar.ReadArray<double>(d, NumberCount); }
    void Read(OzmArchive& ar) {
        ReadVectors(ar);
        ReadNumbers(ar);
    }
};

// ---- Curves

void st_SerializeNwCurve(OzmArchive& ar, const _nw_curv* pzNbs) try {
    // The block lives until the function ends, so it must be declared before the first field to
    // enclose them all.
    const OzmArchiveSizeBlock block(ar);
    std::int32_t order, count, knotCount, dimension, rational, closed, type, planar;
    CHECKED_CALL(nwGetInt, pzNbs, &order, &count, &knotCount);
    CHECKED_CALL(ac_GetNbcDimension, pzNbs, &dimension);
    CHECKED_CALL(ac_GetNbcRational, pzNbs, &rational);
    CHECKED_CALL(ac_GetNbcOpnCls, pzNbs, &closed);
    CHECKED_CALL(ac_GetNbcType, pzNbs, &type);
    CHECKED_CALL(ac_GetNbcPlnflg, pzNbs, &planar);

    ar << order << count << static_cast<std::uint16_t>(dimension);
    st_WriteCode(ar, rational, kMaxFlag);
    st_WriteCode(ar, closed, kMaxClosed);
    st_WriteCode(ar, type, kMaxCurveType);
    st_WriteCode(ar, planar, kMaxFlag);
    // The number of knots is not stored. The reader works it out as order plus count.
    for (std::int32_t i = 0; i < knotCount; ++i) {
        double knot;
        CHECKED_CALL(ac_GetNbcKnot, pzNbs, i, &knot);
        ar << knot;
    }
    for (std::int32_t j = 0; j < count; ++j) {
        Point point;
        CHECKED_CALL(ac_GetNbcCptHom, pzNbs, j, point.data());
        // A curve of dimension 3 stores four numbers a point if rational and three if not. An
        // unknown flag of -1 counts as rational here and in the reader, so both expect the same
        // number.
        ar.WriteArray<double>(point.data(), dimension + (rational != 0 ? 1 : 0));
    }
} catch (...) {
    RethrowLogged("st_SerializeNwCurve");
}

void st_SerializeAnalyticCurve(OzmArchive& ar, const _nw_curv* pzNbs) try {
    const OzmArchiveSizeBlock block(ar);
    // A curve that is not analytic keeps this type, and no parameters follow its code.
    std::int32_t isAnalytic, type = AC_TYPE_FREE_FORM;
    CHECKED_CALL(ac_CheckNbcAnalytic, pzNbs, &isAnalytic);
    if (isAnalytic) CHECKED_CALL(ac_GetNbcType, pzNbs, &type);
    st_WriteCode(ar, type, kMaxCurveType);

    // Just lines and circles have parameters stored. For other types the code stands alone, and
    // the reader attaches no shape.
    if (type == AC_CURVE_LINE) {
        const _ac_line* pzLine;
        Parameters<2, 2> p;
        CHECKED_CALL(ac_GetNbcLine, pzNbs, &pzLine);
        CHECKED_CALL(ac_GetLineParam, pzLine, p.v[0], p.v[1], &p.d[0], &p.d[1]);
        p.Write(ar);
    } else if (type == AC_CURVE_CIRCLE) {
        const _ac_circle* pzCircle;
        Parameters<3, 3> p;
        CHECKED_CALL(ac_GetNbcCircle, pzNbs, &pzCircle);
        CHECKED_CALL(ac_GetCircleParam, pzCircle, p.v[0], p.v[1], p.v[2], &p.d[0], &p.d[1], &p.d[2]);
        p.Write(ar);
    }
} catch (...) {
    RethrowLogged("st_SerializeAnalyticCurve");
}

void st_DeserializeNwCurve(OzmArchive& ar, std::uint16_t version, OzmAutoNwCurvPtr& pzNbs) try {
    const OzmArchiveSizeBlock block(ar);
    std::int32_t order, count;
    ar >> order >> count;
    // Any stored dimension other than 2 is taken as 3, which also sets how many numbers are read
    // for each point.
    const std::int32_t dimension = ar.ReadValue<std::uint16_t>() == 2 ? 2 : 3;
    const std::int32_t rational = st_ReadCode(ar, kMaxFlag);
    const std::int32_t closed = st_ReadClosedCode(ar, version);
    const std::int32_t type = st_ReadCode(ar, kMaxCurveType);
    const std::int32_t planar = st_ReadCode(ar, kMaxFlag);

    std::vector<double> knots;
    // The knots come before the points in the archive, and st_KnotCount has checked order and
    // count before either is used as a size.
    ar.ReadArray<double>(knots, st_KnotCount(ar, order, count));
    std::vector<double> points;
    // There are more knots than points, so this always suffices. Order 4 and count 7 give 11 knots
    // and room for 44 numbers, of which 28 are used.
    points.reserve(4 * knots.size());  // in proportion to bytes that were really there
    for (std::int32_t j = 0; j < count; ++j) {
        // Each point is widened to four numbers, whatever was stored. A point (5, 6) of a curve
        // that is not rational becomes (5, 6, 0, 1).
        Point point{0, 0, 0, 1};
        ar.ReadArray<double>(point.data(), dimension);
        // The last stored number belongs in the fourth place even in dimension 2, where it is only
        // the third one read.
        if (rational != 0) ar >> point[3];
        points.insert(points.end(), point.begin(), point.end());
    }

    // The caller's smart pointer takes the new curve, so it has an owner if one of the following
    // calls fails.
    CHECKED_CALL(nwAlcNbs2, order, count, dimension, rational, &pzNbs);
    CHECKED_CALL(nwSetDbl, pzNbs, points.data(), knots.data());
    CHECKED_CALL(ac_SetNbcOpnCls, pzNbs, closed);
    CHECKED_CALL(ac_SetNbcType, pzNbs, type);
    CHECKED_CALL(ac_SetNbcPlnflg, pzNbs, planar);
} catch (...) {
    RethrowLogged("st_DeserializeNwCurve");
}

void st_DeserializeAnalyticCurve(OzmArchive& ar, std::uint16_t version, _nw_curv* pzNbs) try {
    const OzmArchiveSizeBlock block(ar);
    const std::int32_t type = st_ReadCode(ar, kMaxCurveType);
    if (type == AC_CURVE_LINE) {
        _ac_line* pzLine;
        Parameters<2, 2> p;
        p.Read(ar);
        CHECKED_CALL(ac_CreateLine, p.v[0], p.v[1], p.d[0], p.d[1], &pzLine);
        CHECKED_CALL(ac_SetNbcLine, pzNbs, pzLine);
    } else if (type == AC_CURVE_CIRCLE && version >= kVersionCircleAndSphere) {
        _ac_circle* pzCircle;
        Parameters<3, 3> p;
        p.Read(ar);
        CHECKED_CALL(ac_CreateCircle, p.v[0], p.v[1], p.v[2], p.d[0], p.d[1], p.d[2], &pzCircle);
        CHECKED_CALL(ac_SetNbcCircle, pzNbs, pzCircle);
    }
} catch (...) {
    RethrowLogged("st_DeserializeAnalyticCurve");
}

// ---- Surfaces

void st_SerializeNfSurface(OzmArchive& ar, const _nf_surf* pzNbf) try {
    const OzmArchiveSizeBlock block(ar);
    PerDirection order, count, knotCount, rational, closed, pole;
    std::int32_t type, rotation, normal;
    CHECKED_CALL(nfGetInt, pzNbf, &order[0], &order[1], &count[0], &count[1], &knotCount[0], &knotCount[1]);
    for (const auto dir : kDirections) CHECKED_CALL(ac_GetNbfRational, pzNbf, dir, &rational[dir]);
    for (const auto dir : kDirections) CHECKED_CALL(ac_GetNbfOpnCls, pzNbf, dir, &closed[dir]);
    CHECKED_CALL(ac_GetNbfPoleFlags, pzNbf, &pole[0], &pole[1]);
    CHECKED_CALL(ac_GetNbfType, pzNbf, &type);
    CHECKED_CALL(ac_GetNbfRotationParam, pzNbf, &rotation);
    CHECKED_CALL(ac_GetNbfNormalDirection, pzNbf, &normal);

    ar << order[0] << order[1] << count[0] << count[1];
    for (const auto code : rational) st_WriteCode(ar, code, kMaxFlag);
    for (const auto code : closed) st_WriteCode(ar, code, kMaxClosed);
    for (const auto code : pole) st_WriteCode(ar, code, kMaxPole);
    st_WriteCode(ar, type, kMaxSurfaceType);
    // All knots of direction 0 come before those of direction 1, the order in which the reader
    // fills its two arrays.
    for (const auto dir : kDirections) {
        for (std::int32_t i = 0; i < knotCount[dir]; ++i) {
            double knot;
            CHECKED_CALL(ac_GetNbfKnot, pzNbf, dir, i, &knot);
            ar << knot;
        }
    }
    for (std::int32_t i = 0; i < count[0]; ++i) {
        // The second direction runs fastest. With counts 3 and 5, point (1, 2) is stored at
        // position 1 * 5 + 2 = 7, counted from 0, and the reader passes the run to nfStNURB in
        // this order.
        for (std::int32_t j = 0; j < count[1]; ++j) {
            Point point;
            CHECKED_CALL(ac_GetNbfCntrolPoint, pzNbf, i, j, point.data());
            // Unlike a curve, a surface stores all four numbers of a point whether it is rational
            // or not.
            ar.WriteArray<double>(point.data(), point.size());
        }
    }
    // These two codes stand at the end because records older than kVersionSurfaceOrientation stop
    // after the points.
    st_WriteCode(ar, rotation, kMaxFlag);
    st_WriteCode(ar, normal, kMaxFlag);
} catch (...) {
    RethrowLogged("st_SerializeNfSurface");
}

void st_SerializeAnalyticSurface(OzmArchive& ar, const _nf_surf* pzNbf) try {
    const OzmArchiveSizeBlock block(ar);
    // As with curves, a surface that is not analytic stores only this code.
    std::int32_t isAnalytic, type = AC_TYPE_FREE_FORM;
    CHECKED_CALL(ac_CheckNbfAnalytic, pzNbf, &isAnalytic);
    if (isAnalytic) CHECKED_CALL(ac_GetNbfType, pzNbf, &type);
    st_WriteCode(ar, type, kMaxSurfaceType);

    if (type == AC_SURFACE_PLANE) {
        const _ac_plane* pzPlane;
        Parameters<4, 4> p;
        CHECKED_CALL(ac_GetNbfPlane, pzNbf, &pzPlane);
        CHECKED_CALL(ac_GetPlaneAll, pzPlane, p.v[0], p.v[1], p.v[2], p.v[3], &p.d[0], &p.d[1], &p.d[2], &p.d[3]);
        p.Write(ar);
    } else if (type == AC_SURFACE_SPHERE) {
        const _ac_sphere* pzSphere;
        Parameters<4, 5> p;
        CHECKED_CALL(ac_GetNbfSphere, pzNbf, &pzSphere);
        CHECKED_CALL(ac_GetSphereAll, pzSphere, p.v[0], p.v[1], p.v[2], p.v[3], &p.d[0], &p.d[1], &p.d[2], &p.d[3],
                     &p.d[4]);
        p.Write(ar);
    } else if (type == AC_SURFACE_HELIX) {
        const _ac_helix* pzHelix;
        Parameters<4, 5> p;
        OzmAutoNwCurvPtr pzCurve;
        CHECKED_CALL(ac_GetNbfHelix, pzNbf, &pzHelix);
        CHECKED_CALL(ac_GetHelixAll, pzHelix, p.v[0], p.v[1], p.v[2], p.v[3], &pzCurve, &p.d[0], &p.d[1], &p.d[2],
                     &p.d[3], &p.d[4]);
        // The curve goes in as a full record, with its own version and two blocks, nested in the
        // block of this surface. The reader has to follow the same order: vectors, curve, numbers.
        p.WriteVectors(ar);
        OzaSerializeNwCurve(ar, pzCurve);
        p.WriteNumbers(ar);
    }
} catch (...) {
    RethrowLogged("st_SerializeAnalyticSurface");
}

void st_DeserializeNfSurface(OzmArchive& ar, std::uint16_t version, OzmAutoNfSurfPtr& pzNbf) try {
    const OzmArchiveSizeBlock block(ar);
    PerDirection order, count, rational, closed, pole;
    ar >> order[0] >> order[1] >> count[0] >> count[1];
    for (auto& code : rational) code = st_ReadCode(ar, kMaxFlag);
    for (auto& code : closed) code = st_ReadClosedCode(ar, version);
    for (auto& code : pole) code = st_ReadCode(ar, kMaxPole);
    const std::int32_t type = st_ReadCode(ar, kMaxSurfaceType);

    std::vector<double> knots[2], points;
    // The check inside st_KnotCount also ensures that both counts are at least 1 before they are
    // multiplied below.
    for (const auto dir : kDirections) ar.ReadArray<double>(knots[dir], st_KnotCount(ar, order[dir], count[dir]));
    // Starting with a 64-bit 4 keeps the whole product in 64 bits. Counts of 50000 each give
    // 10000000000 numbers, far beyond 32 bits, and even the largest counts that pass the check
    // still fit.
    ar.ReadArray<double>(points, std::uint64_t{4} * count[0] * count[1]);

    CHECKED_CALL(nfStNURB, order[0], order[1], count[0], count[1], points.data(), knots[0].data(), knots[1].data(),
                 &pzNbf);
    CHECKED_CALL(ac_SetNbfType, pzNbf, type);
    // nfStNURB is given no flags, so they are set on the finished surface; unknown ones are passed
    // on as -1.
    for (const auto dir : kDirections) {
        CHECKED_CALL(ac_SetNbfRationalFlag, pzNbf, dir, rational[dir]);
        CHECKED_CALL(ac_SetNbfCloseFlag, pzNbf, dir, closed[dir]);
        CHECKED_CALL(ac_SetNbfPoleFlag, pzNbf, dir, pole[dir]);
    }
    // Older records do not hold these codes, so nothing is read and the surface keeps what
    // nfStNURB gave it.
    if (version >= kVersionSurfaceOrientation) {
        // The two reads are separate statements, which fixes their order: rotation first, then
        // normal, as written.
        CHECKED_CALL(ac_SetNbfRotationParam, pzNbf, st_ReadCode(ar, kMaxFlag));
        CHECKED_CALL(ac_SetNbfNormalDirection, pzNbf, st_ReadCode(ar, kMaxFlag));
    }
} catch (...) {
    RethrowLogged("st_DeserializeNfSurface");
}

void st_DeserializeAnalyticSurface(OzmArchive& ar, std::uint16_t version, _nf_surf* pzNbf) try {
    const OzmArchiveSizeBlock block(ar);
    const std::int32_t type = st_ReadCode(ar, kMaxSurfaceType);
    if (type == AC_SURFACE_PLANE) {
        _ac_plane* pzPlane;
        Parameters<4, 4> p;
        p.Read(ar);
        CHECKED_CALL(ac_CreatePlane, p.v[0], p.v[1], p.v[2], p.v[3], p.d[0], p.d[1], p.d[2], p.d[3], &pzPlane);
        CHECKED_CALL(ac_SetNbfPlane, pzNbf, pzPlane);
    } else if (type == AC_SURFACE_SPHERE && version >= kVersionCircleAndSphere) {
        _ac_sphere* pzSphere;
        Parameters<4, 5> p;
        p.Read(ar);
        CHECKED_CALL(ac_CreateSphere, p.v[0], p.v[1], p.v[2], p.v[3], p.d[0], p.d[1], p.d[2], p.d[3], p.d[4],
                     &pzSphere);
        CHECKED_CALL(ac_SetNbfSphere, pzNbf, pzSphere);
    } else if (type == AC_SURFACE_HELIX && version >= kVersionHelix) {
        _ac_helix* pzHelix;
        Parameters<4, 5> p;
        p.ReadVectors(ar);
        // The curve is owned here, so it is released if reading the numbers or creating the helix
        // throws.
        const OzmAutoNwCurvPtr pzCurve(OzaDeserializeNwCurve(ar));
        p.ReadNumbers(ar);
        // The curve goes between the fourth and fifth number here, while ac_GetHelixAll returns it
        // ahead of all five. The numbers themselves keep their stored order.
        CHECKED_CALL(ac_CreateHelix, p.v[0], p.v[1], p.v[2], p.v[3], p.d[0], p.d[1], p.d[2], p.d[3], pzCurve, p.d[4],
                     &pzHelix);
        CHECKED_CALL(ac_SetNbfHelix, pzNbf, pzHelix);
    }
} catch (...) {
    RethrowLogged("st_DeserializeAnalyticSurface");
}

}  // namespace

void OzaSerializeNwCurve(OzmArchive& ar, const _nw_curv* pzNbs) try {
    // The check comes before the version is written, so a null curve adds nothing to the archive.
    OZN_REQUIRE(pzNbs, "pzNbs != NULL");
    ar << kCurrentVersion;
    st_SerializeNwCurve(ar, pzNbs);
    st_SerializeAnalyticCurve(ar, pzNbs);
} catch (...) {
    RethrowLogged("OzaSerializeNwCurve");
}

void OzaSerializeNfSurface(OzmArchive& ar, const _nf_surf* pzNbf) try {
    OZN_REQUIRE(pzNbf, "pzNbf != NULL");
    // A surface record begins with a bare version just like a curve record. Nothing in it tells
    // the two apart, so the caller must know which one to read.
    ar << kCurrentVersion;
    st_SerializeNfSurface(ar, pzNbf);
    st_SerializeAnalyticSurface(ar, pzNbf);
} catch (...) {
    RethrowLogged("OzaSerializeNfSurface");
}

_nw_curv* OzaDeserializeNwCurve(OzmArchive& ar) try {
    const auto version = ar.ReadValue<std::uint16_t>();
    // Holds the curve until both blocks are read, so a failure in the second does not leak it.
    // Detach then passes ownership to the caller.
    OzmAutoNwCurvPtr pzNbs;
    st_DeserializeNwCurve(ar, version, pzNbs);
    st_DeserializeAnalyticCurve(ar, version, pzNbs);
    return pzNbs.Detach();
} catch (...) {
    RethrowLogged("OzaDeserializeNwCurve");
}

_nf_surf* OzaDeserializeNfSurface(OzmArchive& ar) try {
    // The version is read once and handed to both readers, since the blocks do not carry one
    // themselves.
    const auto version = ar.ReadValue<std::uint16_t>();
    OzmAutoNfSurfPtr pzNbf;
    st_DeserializeNfSurface(ar, version, pzNbf);
    st_DeserializeAnalyticSurface(ar, version, pzNbf);
    // Ownership passes to the caller only when the analytic block has been read as well.
    return pzNbf.Detach();
} catch (...) {
    RethrowLogged("OzaDeserializeNfSurface");
}

}  // namespace ozn
