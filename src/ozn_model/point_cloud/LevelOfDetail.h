#pragma once

#include <cstdint>
#include <vector>

#include "ozn/model/point_cloud/OzmTgMospt.h"

namespace ozn::cloud {

/// Orders points from coarse to fine, and returns the old index of each position.
///
/// Level L cuts the cube into 8^L cells. In levels 0 to 5 each cell, in octant order, contributes one point that no
/// coarser level has taken: from its first finest cell that still has any, the one that came last. Level 6 holds
/// the rest, by cell and then in their old order.
std::vector<std::uint32_t> OrderByLevelOfDetail(const std::vector<float>& coordinates, const float cube[2][3],
                                                OzmTgLevelTable& levels);

/// True when the levels' ends never fall and the last is `nPoints`.
bool DoLevelsEndAt(const OzmTgLevelTable& levels, std::size_t nPoints);

/// The same, and the radii are not negative and never grow.
bool AreLevelsValid(const OzmTgLevelTable& levels, std::size_t nPoints);

}  // namespace ozn::cloud
