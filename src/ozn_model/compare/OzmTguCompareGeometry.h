#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/mesh/section/OzmTguMMBox.h"

// The single-precision geometry behind the comparisons.
namespace ozn {

class OzmTgMultiTriangle;

using OzmTguPoint = std::array<float, 3>;

/// A reference triangle as the distance comparisons see it.
struct OzmTguCompareTriangle {
    float m_afCorner[9] = {};
    float m_afCenter[3] = {};
    float m_fRadius = 0;
};

/// A reference triangle as the overlap detection sees it.
struct OzmTguOverlapTriangle {
    float m_afCorner[9] = {};
    float m_afEdge[9] = {};    ///< From each corner to the next.
    float m_afNormal[3] = {};  ///< Not normalised.
    OzmTguMMBox m_zBox;
    /// The group roots of each corner in turn; empty until they are needed.
    std::vector<std::int64_t> m_viGroupLink;
};

/// These complete a record whose corners are set.
OZN_API void OzaTguSetTriangleCenterAndRadius(OzmTguCompareTriangle& triangle);
OZN_API void OzaTguSetOverlapTriangle(OzmTguOverlapTriangle& triangle);

/// Exact between the two bounds. The answer may be 0 for a triangle nearer than `bound[0]`, and is `bound[1]` for one
/// further away than that. `squareBound` holds their squares.
OZN_API float OzaTguGetDistancePointToTriangle(const OzmTguCompareTriangle& triangle, const float point[3],
                                               const float bound[2], const float squareBound[2]);

/// True within the tolerance of the triangle's plane and, in that plane, of the triangle.
OZN_API bool OzaTguIsPointOnTriangle(const float corners[9], const float point[3], float squareTolerance,
                                     const float normal[3], const float edges[9]);

/// 0 when the boxes touch or overlap.
OZN_API float OzaTguGetSquareDistanceBoxToBox(const OzmTguMMBox& a, const OzmTguMMBox& b);

/// For each axis in turn, the vertex's cell in a grid and in the same grid shifted by half a cell.
OZN_API bool OzaTguGetVertexGroupCell(const OzmTgMultiTriangle& mesh, std::int64_t vertex, const float origin[3],
                                      float scale, std::int32_t cell[6]);

/// Rounds towards zero. What does not fit, or is no number, becomes the lowest integer.
std::int32_t TruncateToInt32(float value);

}  // namespace ozn
