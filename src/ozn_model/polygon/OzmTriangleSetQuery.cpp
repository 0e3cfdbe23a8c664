#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "ozn/model/archive/OzaTransform.h"
#include "ozn/model/polygon/OzmPolygonIndexUtil.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/polygon/PolygonSetSupport.h"

namespace ozn {
namespace {

template <class Iterator>
std::uint64_t st_ListPrimitives(std::int64_t nValid, Iterator it, Iterator itEnd, std::uint64_t nAllocatedIndex,
                                std::int64_t* aiIndex) {
    OZN_ASSERT(nAllocatedIndex == 0 || aiIndex != NULL);
    const auto nCount = static_cast<std::uint64_t>(nValid);
    for (std::uint64_t i = 0; i < std::min(nAllocatedIndex, nCount); ++i, ++it) {
        if (it == itEnd) return Refuse(nCount);
        aiIndex[i] = it.GetIndex();
    }
    return nCount;
}

/// `zPoints` is empty for a precision that the mesh does not keep.
template <class Number>
void st_TransformPoints(std::span<const OzmTgVertex> zVertices, std::span<Number> zPoints, double dZeroTol,
                        const double* adMatrix) {
    for (std::size_t i = 0; i < zPoints.size() / 3; ++i) {
        if (zVertices[i].IsInvalid()) continue;
        Number* aPoint = &zPoints[3 * i];
        double adPoint[3] = {aPoint[0], aPoint[1], aPoint[2]};
        OzaTransformCoord(dZeroTol, adMatrix, adPoint, adPoint);
        for (int k = 0; k < 3; ++k) aPoint[k] = static_cast<Number>(adPoint[k]);
    }
}

bool st_ChangesLengthsOrAngles(const double* adMatrix) {
    constexpr double kTolerance = 0.0001;
    _qh_vec azAxis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (_qh_vec& zAxis : azAxis) TransformTriple(adMatrix, DIRECTION_WEIGHT, zAxis.x, zAxis.y, zAxis.z);
    const auto dot = [](const _qh_vec& a, const _qh_vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    for (int i = 0; i < 3; ++i) {
        if (std::abs(std::sqrt(dot(azAxis[i], azAxis[i])) - 1) > kTolerance) return true;
        if (std::abs(dot(azAxis[i], azAxis[(i + 1) % 3])) > kTolerance) return true;
    }
    return false;
}

}  // namespace

std::int32_t OzmTriangleSet::GetRequiredIndexSize() const { return static_cast<std::int32_t>(GetGlobalIndexBitNum()); }

OzmPolygonSetType OzmTriangleSet::GetDataType() const { return OZM_POLYGON_SET_TYPE_TRIANGULATED; }

OzmPolygonSetNormalVectorMode OzmTriangleSet::GetNormalVectorMode() const { return OZM_NORM_VEC_MODE_NONE; }

std::uint64_t OzmTriangleSet::GetAllPolygonIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    return st_ListPrimitives(GetValidTriangleCount(), GetBeginTriangle(), GetEndTriangle(), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmTriangleSet::GetAllPolygonIndex");
}

std::uint64_t OzmTriangleSet::GetAllVertexIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    return st_ListPrimitives(GetValidVertexCount(), GetBeginVertex(), GetEndVertex(), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmTriangleSet::GetAllVertexIndex");
}

std::uint64_t OzmTriangleSet::GetAllLoopIndexInPolygon(std::int64_t, std::uint64_t nAllocatedIndex,
                                                       std::int64_t* aiIndex) const try {
    return OzmPolygonIndexUtil::FillIndexRange(0, 1, nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmTriangleSet::GetAllLoopIndexInPolygon");
}

std::uint64_t OzmTriangleSet::GetAllTVertexIndexInLoop(std::int64_t iPolygon, std::int64_t,
                                                       std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    OZN_ASSERT(nAllocatedIndex == 0 || aiIndex != NULL);
    std::array<std::int64_t, 3> aiVertex;
    if (!GetVertexFromTriangle(iPolygon, aiVertex.data())) return Refuse(0u);
    return CopyIndexList(aiVertex, nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmTriangleSet::GetAllTVertexIndexInLoop");
}

std::int64_t OzmTriangleSet::GetTVertexVertexIndex(std::int64_t, std::int64_t, std::int64_t iTVertex) const {
    return iTVertex;
}

_qh_vec OzmTriangleSet::GetVertexCoord(std::int64_t iVertex) const try {
    float afPoint[3];
    if (!GetVertexPoint(iVertex, afPoint)) return Refuse(_qh_vec{0, 0, 0});
    return {afPoint[0], afPoint[1], afPoint[2]};
} catch (...) {
    RethrowLogged("OzmTriangleSet::GetVertexCoord");
}

std::int64_t OzmTriangleSet::GetTVertexNormalVectorIndex(std::int64_t, std::int64_t, std::int64_t) const {
    return Refuse(0);
}

std::int64_t OzmTriangleSet::GetVertexNormalVectorIndex(std::int64_t) const { return Refuse(0); }

std::uint64_t OzmTriangleSet::GetAllVectorIndex(std::uint64_t, std::int64_t*) const { return Refuse(0u); }

_qh_vec OzmTriangleSet::GetVector(std::int64_t) const { return Refuse(_qh_vec{0, 0, 1}); }

std::uint64_t OzmTriangleSet::GetAllPolygonIndexInPolygonGroup(std::int64_t, std::uint64_t, std::int64_t*) const {
    return Refuse(0u);
}

void OzmTriangleSet::Transform(double dZeroTol, const double* adMatrix) try {
    for (std::uint64_t i = 0; i < GetSectionCount(); ++i) PreChangeByIndexOfSection(i, false);
    ForEachSection([&](OzmTgSection& zSection, std::uint64_t) {
        st_TransformPoints(zSection.GetVertices(), zSection.ModifyDrawingPoints(), dZeroTol, adMatrix);
        st_TransformPoints(zSection.GetVertices(), zSection.ModifyPrecisePoints(), dZeroTol, adMatrix);
    });
    // Backwards, since a section's box includes those of its extended sections.
    for (std::uint64_t i = GetSectionCount(); i-- > 0;) {
        OzmTgSection* pzSection = GetSection(i);
        if (!pzSection || !pzSection->InitialUpdate(i)) CallAssertHook();
        if (i < GetOriginalSectionCount()) OnUpdateSectionMMBox(i);
    }
    if (st_ChangesLengthsOrAngles(adMatrix)) SetAllPrimitiveModified();
} catch (...) {
    RethrowLogged("OzmTriangleSet::Transform");
}

}  // namespace ozn
