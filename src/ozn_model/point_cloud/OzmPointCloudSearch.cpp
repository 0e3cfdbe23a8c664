/*
 * Finds the points within a radius or the nearest few, and fits normals to them. A search first
 * tries the one leaf whose cube holds the position; if its sphere could reach beyond that cube, it
 * walks the octree instead. The const searches share m_zSearch, which holds their scratch lists,
 * the last leaf hit and a running density, so two searches on one cloud must not run at the same
 * time. UpdateNormal builds on the nearest-point search and finishes by reordering the leaves.
 */
#include <bit>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/point_cloud/OzmTgMosptNode.h"
#include "ozn/support/PlaneFit.h"
#include "ozn_model/point_cloud/PointGeometry.h"

namespace ozn {
namespace {

// A density below this, including the negative one that stands for none yet, is not used to guess
// a radius.
constexpr float LEAST_DENSITY = 1e-6f;
constexpr float START_RADIUS_WITHOUT_DENSITY = 0.01f;
// Ends the enlarging loop in SearchNearestInAllLeaves if the radius grows without finding enough.
constexpr int MAX_ENLARGEMENTS = 100000;
constexpr std::uint32_t POINTS_PER_NORMAL = 5;

/// The octants whose halves, on every axis, come within `reach` of the position: bit k stands for octant k.
unsigned st_OctantsInReach(const float* center, const float* position, float reach) {
    // Axis 0 splits octants 0 to 3 from 4 to 7, and axis 2 the even from the odd. With the centre
    // at 0, the position (1, 1, 1) and reach 0, the masks 0xF0, 0xCC and 0xAA leave 0x80, octant
    // 7. A position on a dividing plane keeps both halves.
    constexpr unsigned LOWER_HALF[3] = {0b00001111, 0b00110011, 0b01010101};
    unsigned octants = 0xFF;
    for (int axis = 0; axis < 3; ++axis) {
        octants &= (center[axis] + reach >= position[axis] ? LOWER_HALF[axis] : 0) |
                   (center[axis] - reach <= position[axis] ? ~LOWER_HALF[axis] : 0);
    }
    return octants;
}

void st_PushChildren(std::vector<std::int32_t>& stack, const OzmTgMosptNode& node, unsigned octants) {
    // Each round takes the lowest set bit and clears it: 0b1010 pushes children 1 and 3.
    for (; octants != 0; octants &= octants - 1)
        stack.push_back(node.GetChildNodeBeginIndex() + std::countr_zero(octants));
}

bool st_IsSphereInReach(const float* center, float sphereRadius, const float* position, float radius) {
    // Rounding can leave a point in a corner of the node's cube just outside its sphere.
    const float ulps = 4 * FLT_EPSILON * std::max({std::abs(center[0]), std::abs(center[1]), std::abs(center[2])});
    // Errs on the large side: a leaf searched in vain costs time, while one left out would lose
    // points.
    const float reach = sphereRadius * 1.0001f + ulps + radius;
    return cloud::SquaredDistance(position, center) <= reach * reach;
}

void st_AppendUnique(std::vector<std::uint64_t>& result, std::uint64_t first,
                     const std::vector<std::uint32_t>& locals) {
    // Earlier results stay in front; only the new tail is filled. With a first index of 100,
    // locals 2 and 5 become 102 and 105.
    result.resize(result.size() + locals.size());
    std::transform(locals.begin(), locals.end(), result.end() - std::ssize(locals),
                   [first](std::uint32_t local) { return first + local; });
}

}  // namespace

// Also gives the distance from the position to the nearest face of the leaf's cube; a smaller
// sphere lies wholly in that cube. This says nothing about other leaves when the cloud is marked
// as self-intersecting, so such a cloud takes the full walk.
bool OzmPointCloud::FindContainingLeaf(const float* position, std::int32_t& iLeaf, float& clearance) const {
    if (m_bSelfIntersect) return false;
    const auto contains = [&](std::int32_t iNode) {
        return cloud::IsStrictlyInside(Node(iNode).m_aCenter, Node(iNode).m_halfLength, position);
    };
    const auto walk = [&] {
        std::vector<std::int32_t>& stack = m_zSearch.viStack;
        for (stack.assign(1, 0); !stack.empty();) {
            const std::int32_t iNode = stack.back();
            stack.pop_back();
            const OzmTgMosptNode& node = Node(iNode);
            if (!node.HasMospt()) {
                st_PushChildren(stack, node, st_OctantsInReach(node.m_aCenter, position, 0));
            } else if (contains(iNode)) {
                return iNode;
            }
        }
        return OzmTgPointArrayIt::NO_NODE;
    };

    iLeaf = m_zSearch.iLastLeaf;
    // Neighbouring queries tend to hit the same leaf, so the last one is tried first. Without one,
    // a single test of the root's cube rejects a position outside it. The remembered index has to
    // belong to the present octree, since it is used without a check.
    if (iLeaf >= 0 ? !contains(iLeaf) : contains(0)) iLeaf = m_zSearch.iLastLeaf = walk();
    if (iLeaf < 0) return false;

    const OzmTgMosptNode& leaf = Node(iLeaf);
    double offCenter = 0;
    for (int axis = 0; axis < 3; ++axis) {
        offCenter = std::max(offCenter, std::abs(double{position[axis] - leaf.m_aCenter[axis]}));
    }
    // With centre 0, half length 4 and position (1, -3, 0), the largest offset is 3 and the
    // clearance 1.
    clearance = static_cast<float>(leaf.m_halfLength - offCenter);
    return true;
}

// Appends to the result without clearing it, so that the walk over several leaves can collect in
// one list.
bool OzmPointCloud::SearchLeaf(std::int32_t iLeaf, const float* position, float radius,
                               std::vector<std::uint64_t>& result) const {
    if (!Node(iLeaf).GetNeighboringPoint(position, radius, m_zSearch.viLocal)) return Refuse();
    st_AppendUnique(result, GetFirstUniqueIndex(iLeaf), m_zSearch.viLocal);
    return true;
}

bool OzmPointCloud::SearchAllLeaves(const float* position, float radius, std::vector<std::uint64_t>& result) const {
    result.clear();
    std::vector<std::int32_t>& stack = m_zSearch.viStack;
    for (stack.assign(1, 0); !stack.empty();) {
        const std::int32_t iNode = stack.back();
        stack.pop_back();
        const OzmTgMosptNode& node = Node(iNode);
        if (!node.HasMospt()) {
            // In a self-intersecting cloud a point may lie outside its octant, so no child can be
            // ruled out by position; the sphere test at the leaf still applies.
            st_PushChildren(stack, node, m_bSelfIntersect ? 0xFF : st_OctantsInReach(node.m_aCenter, position, radius));
        } else if (st_IsSphereInReach(node.m_aCenter, node.m_radius, position, radius)) {
            if (!SearchLeaf(iNode, position, radius, result)) return false;
        }
    }
    return true;
}

bool OzmPointCloud::GetNeighboringPoint(const float* position, float radius, std::vector<std::uint64_t>& result) const {
    result.clear();
    // Written as a negation so that a NaN radius is refused as well.
    if (!position || !(radius >= 0) || m_vpNode.empty()) return Refuse();
    std::int32_t iLeaf;
    float clearance;
    // Strictly less, so the sphere does not touch the cube's faces. With a clearance of 1, a
    // radius of 0.5 needs one leaf and a radius of 1 the walk.
    if (FindContainingLeaf(position, iLeaf, clearance) && radius < clearance) {
        return SearchLeaf(iLeaf, position, radius, result);
    }
    return SearchAllLeaves(position, radius, result);
}

// Enlarges the sphere until it holds at least bounds[0] points. On return the radius describes the
// result, which the caller needs for its density.
bool OzmPointCloud::SearchNearestInAllLeaves(const float* position, const std::uint32_t bounds[2], float& radius,
                                             std::vector<std::uint64_t>& result) const {
    for (int nEnlargements = 0;; ++nEnlargements) {
        if (!SearchAllLeaves(position, radius, result)) return false;
        if (result.size() >= bounds[0]) break;
        if (nEnlargements == MAX_ENLARGEMENTS || std::isinf(radius)) return false;
        // Grows faster the further the count falls short. If 60 points are wanted, finding 1
        // multiplies the radius by 6, finding 10 by 2 and finding 25 by 1.5.
        radius *= 30 * result.size() < bounds[0] ? 6.0f : 3 * result.size() < bounds[0] ? 2.0f : 1.5f;
    }
    // A count between the bounds is taken as it is; above the upper bound the list is cut back to
    // the lower one.
    if (result.size() <= bounds[1]) return true;
    bool bAllRead = true;
    radius = cloud::KeepNearest(result, bounds[0], [&](std::uint64_t index) {
        // Zeros give a point that cannot be read a defined distance; the search then fails as a
        // whole through bAllRead.
        float point[3] = {};
        bAllRead &= GetPoint(index, point);
        return cloud::SquaredDistance(position, point);
    });
    return bAllRead;
}

// Gives between bounds[0] and bounds[1] points. A lower bound of 0 succeeds with an empty result,
// and a cloud with fewer points than the lower bound fails before any search.
bool OzmPointCloud::GetNeighboringPoint(const float* position, const std::uint32_t bounds[2],
                                        std::vector<std::uint64_t>& result) const {
    result.clear();
    if (!position || !bounds || bounds[0] > bounds[1]) return Refuse();
    if (bounds[0] == 0) return true;
    if (GetPointNum() < bounds[0]) return false;

    float& density = m_zSearch.density;
    const auto startRadius = [&](float withoutDensity) {
        // Inverts the density, which is the square root of the count over the radius, and adds a
        // fifth. For 4 points at density 10 this gives 2 * 1.2 / 10 = 0.24.
        return density >= LEAST_DENSITY ? std::sqrt(static_cast<float>(bounds[0])) * 1.2f / density : withoutDensity;
    };
    std::int32_t iLeaf;
    float clearance, radius;
    // The leaf may search no further than its clearance, since closer points could otherwise sit
    // next door. If that is not enough, the radius is set anew for the walk.
    if (FindContainingLeaf(position, iLeaf, clearance) &&
        Node(iLeaf).GetNeighboringPoint(position, bounds, startRadius(clearance * 0.1f), clearance, m_zSearch.viLocal,
                                        &radius)) {
        st_AppendUnique(result, GetFirstUniqueIndex(iLeaf), m_zSearch.viLocal);
    } else {
        radius = startRadius(START_RADIUS_WITHOUT_DENSITY);
        if (!SearchNearestInAllLeaves(position, bounds, radius, result)) return Refuse();
    }
    // The small addend prevents a division by zero when the points found coincide with the
    // position.
    const float found = std::sqrt(static_cast<float>(result.size())) / (radius + 1e-6f);
    // The first search sets the density, later ones move it halfway: 8 and then 12 give 10.
    density = density < 0 ? found : (found + density) * 0.5f;
    return true;
}

// Checks a search result by measuring every point in the cloud, so its cost grows with the cloud.
// It holds if no point left out is nearer than the farthest one found; equal distances pass.
// Squared distances are compared until the end, where the roots are taken.
bool OzmPointCloud::CheckNeighboringPoint(const float* position, const std::vector<std::uint64_t>& found,
                                          float* pMaxFound, float* pMinOther) const {
    if (!position || !pMaxFound || !pMinOther) return Refuse();
    float maxFound = *pMaxFound = 0;
    float minOther = *pMinOther = FLT_MAX;
    // Marking by index makes the order of the found points, and duplicates among them, irrelevant.
    std::vector<bool> isFound(GetPointNum());
    for (const std::uint64_t index : found) {
        if (index >= isFound.size()) return Refuse();
        isFound[index] = true;
    }
    for (std::uint64_t index = 0; index < isFound.size(); ++index) {
        float point[3];
        if (!GetPoint(index, point)) return Refuse();
        if (isFound[index]) {
            maxFound = std::max(maxFound, cloud::SquaredDistance(position, point));
        } else {
            minOther = std::min(minOther, cloud::SquaredDistance(position, point));
        }
    }
    *pMaxFound = std::sqrt(maxFound);
    *pMinOther = std::sqrt(minOther);
    return *pMinOther >= *pMaxFound || Refuse();
}

bool OzmPointCloud::EstimateNormal(std::uint64_t index, const float* viewDirection, float* normal,
                                   std::vector<std::uint64_t>& nearest) const {
    // Equal bounds ask for exactly this many points, which the fixed array and the loop below
    // count on.
    constexpr std::uint32_t bounds[2] = {POINTS_PER_NORMAL, POINTS_PER_NORMAL};
    float point[3];
    if (!GetPoint(index, point) || !GetNeighboringPoint(point, bounds, nearest)) return false;
    double adPoint[3 * POINTS_PER_NORMAL];
    for (std::size_t i = 0; i < POINTS_PER_NORMAL; ++i) {
        if (!GetPoint(nearest[i], point)) return false;
        std::copy_n(point, 3, adPoint + 3 * i);
    }

    constexpr double adTolerance[3] = {1e-5, 1e-12, 1e-4};
    double origin[3], axis1[3], axis2[3], fitted[3];
    // If no plane can be fitted, the normal falls back to (0, 0, 1).
    if (vmInfinitePlaneFromPoints(adTolerance, POINTS_PER_NORMAL, adPoint, origin, axis1, axis2, fitted) != 0) {
        fitted[0] = fitted[1] = 0;
        fitted[2] = 1;
    }
    const double dot = viewDirection[0] * fitted[0] + viewDirection[1] * fitted[1] + viewDirection[2] * fitted[2];
    // A plane has two normals; the one not pointing against the view direction is taken. With the
    // view along (0, 0, 1), a fitted (0, 0, -1) is reversed.
    for (int axis = 0; axis < 3; ++axis) normal[axis] = static_cast<float>(dot < 0 ? -fitted[axis] : fitted[axis]);
    return true;
}

// A cloud too small for a fit gets (0, 0, 1) everywhere and needs no view direction. Otherwise the
// call is refused during a DoForPoint walk, because it moves points and updates the cloud. The
// fits use positions alone, so normals already rewritten do not influence later ones.
bool OzmPointCloud::UpdateNormal(const float* viewDirection) {
    if (!m_bUseNormal) return true;
    const bool bCanFit = GetPointNum() >= POINTS_PER_NORMAL;
    if (bCanFit && (!viewDirection || m_nEditingDepth != 0)) return Refuse();
    std::vector<std::uint64_t> nearest;
    for (std::uint64_t index = 0; index < GetPointNum(); ++index) {
        float normal[3] = {0, 0, 1};
        if ((bCanFit && !EstimateNormal(index, viewDirection, normal, nearest)) || !SetNormal(index, normal))
            return Refuse();
    }
    if (!bCanFit) return true;

    // Moving each leaf's last point onto itself makes the update reorder every leaf, and that order is stored.
    for (std::int32_t iNode = 0; iNode < GetNodeCount(); ++iNode) {
        if (Node(iNode).GetPointNum() == 0) continue;
        // One before the start of the next node: if that starts at 48, the last point here is 47.
        const std::uint64_t last = GetFirstUniqueIndex(iNode + 1) - 1;
        float point[3];
        if (!GetPoint(last, point)) return Refuse();
        // MovePoint refuses a removed point, so a leaf ending in one is passed over here.
        if (!IsRemoved(ConvertUniqueIndexToArrayItExp(last)) && !MovePoint(last, point)) return Refuse();
    }
    return UpdatePointCloud();
}

}  // namespace ozn
