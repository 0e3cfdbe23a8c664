#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ozn/model/archive/OzaTransform.h"
#include "ozn/support/Vector.h"

namespace ozn {

/// Answers an index-list query with the entries of a list.
template <class List>
std::uint64_t CopyIndexList(const List& zList, std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) {
    std::copy_n(zList.begin(), std::min<std::uint64_t>(nAllocatedIndex, zList.size()), aiIndex);
    return zList.size();
}

/// The fourth coordinate that makes a matrix product treat three numbers as a point or as a direction.
constexpr double POINT_WEIGHT = 1;
constexpr double DIRECTION_WEIGHT = 0;

/// The weight of the product is ignored.
inline void TransformTriple(const double* adMatrix, double dWeight, double& x, double& y, double& z) {
    const double adColumn[4] = {x, y, z, dWeight};
    double adResult[4];
    zqMtxPrd(4, 4, 1, adMatrix, adColumn, adResult);
    x = adResult[0];
    y = adResult[1];
    z = adResult[2];
}

/// Unlike TransformTriple, this divides by the weight.
inline void TransformPoints(std::vector<_qh_vec>& zPoints, double dZeroTol, const double* adMatrix) {
    for (_qh_vec& zPoint : zPoints) {
        double adPoint[3] = {zPoint.x, zPoint.y, zPoint.z};
        OzaTransformCoord(dZeroTol, adMatrix, adPoint, adPoint);
        zPoint = {adPoint[0], adPoint[1], adPoint[2]};
    }
}

}  // namespace ozn
