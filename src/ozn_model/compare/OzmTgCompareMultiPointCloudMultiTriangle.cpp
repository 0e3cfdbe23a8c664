/*
 * Gives the points of a cloud their distance to a triangle mesh, as float data under the caller's
 * key. A recursion descends the target's tree and carries along the part of the reference still in
 * reach; nodes beyond the upper limit get one fixed value, leaves are measured point by point. The
 * search holds the range and the last leaf's values, so SetReference must precede the descent, and
 * values are copied out before the next leaf.
 */
#include "ozn/model/compare/OzmTgCompareMultiPointCloudMultiTriangle.h"

#include <algorithm>

#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/point_cloud/OzmTgMosptNode.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn_model/compare/OzmTgDistanceSearch.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"

namespace ozn {
namespace {

using Comparison = OzmTgCompareMultiPointCloudMultiTriangle;

constexpr int kChildren = 8;

bool st_GetBox(const OzmTgMosptNode* pNode, OzmTguMMBox& box) {
    float bounds[2][3];
    if (!pNode || !pNode->GetMMBox(bounds)) return false;
    std::ranges::copy(bounds[0], box.m_afMin);
    std::ranges::copy(bounds[1], box.m_afMax);
    return true;
}

}  // namespace

Comparison::OzmTgCompareMultiPointCloudMultiTriangle() = default;
OzmTgCompareMultiPointCloudMultiTriangle::~OzmTgCompareMultiPointCloudMultiTriangle() = default;

bool Comparison::CompareMultiPointCloudMultiTriangle(OzmPointCloud* pTarget, const OzmTriangleSet* pReference,
                                                     std::uint32_t key, const float range[2],
                                                     OzmTgProgressCB pfnProgress) {
    OzmTgPointArrayIt top;
    if (!pTarget || !pReference || !pTarget->GetTopPointCloudPart(top)) return Refuse();
    if (pTarget->GetPointNum() == 0 || pReference->GetValidTriangleCount() == 0) return Refuse();
    OzmAdditionalDataType eType = OZM_ADDITIONAL_DATA_TYPE_NONE;
    if (!pTarget->GetDataType(key, &eType) || eType != OZM_ADDITIONAL_DATA_TYPE_FLOAT) return Refuse();
    if (!OzmTgDistanceSearch::IsValidRange(range)) return Refuse();
    const float testValue = 0;
    // A trial write, so that data that cannot be written ends the call before the walk. Point 0
    // holds 0 until its leaf is done.
    if (!pTarget->SetData(0, key, &testValue)) return Refuse();

    m_pTarget = pTarget;
    m_iKey = key;
    m_zProgress = OzmTgProgress(pfnProgress);
    if (!m_pSearch) m_pSearch = std::make_unique<OzmTgDistanceSearch>();
    m_pSearch->SetReference(OzmTgMeshAccess::Layers(*pReference), range);
    return CompareMultiSectionPart(top, m_pSearch->GetReference().GetTopMultiSectionPart());
}

// `reference` is a copy: what one child narrows away is still there for its siblings.
bool Comparison::CompareMultiSectionPart(const OzmTgPointArrayIt& part, OzmTgMultiSectionPart reference) {
    if (part.IsMosptNodeWithMospt()) return CompareSection(part, reference);

    OzmTguMMBox box;
    if (!st_GetBox(part.GetMosptNode(), box)) return Refuse();
    const OzmTgReach reach = NarrowReferencePart(m_pSearch->GetReference(), box, m_pSearch->GetMax(), reference);
    // kFailed gives a plain false, as the assert hook has already been called; only kBeyond fills
    // in the fixed value.
    if (reach != OzmTgReach::kWithin) return reach == OzmTgReach::kBeyond && AttachOutOfLimit(part);

    OzmTgPointArrayIt children[kChildren];
    if (!m_pTarget->GetChildPointCloudPart(part, children)) return Refuse();
    for (const OzmTgPointArrayIt& child : children) {
        // A cancellation is no error, so it goes up without calling the assert hook.
        if (!CompareMultiSectionPart(child, reference)) return m_zProgress.IsCancelled() ? false : Refuse();
    }
    return true;
}

bool Comparison::CompareSection(const OzmTgPointArrayIt& leaf, const OzmTgMultiSectionPart& reference) {
    std::vector<OzmTguPoint> points(leaf.GetMosptNode()->GetPointNum());
    if (points.empty()) return true;
    OzmTguMMBox box;
    std::uint64_t first = 0;
    if (!st_GetBox(leaf.GetMosptNode(), box) || !m_pTarget->ConvertArrayItExpToUniqueIndex(leaf, 0, first)) {
        return Refuse();
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!m_pTarget->GetPoint(first + i, points[i].data())) return Refuse();
    }

    // Progress counts over the whole cloud: in a leaf that starts at index 1000, 3 points done
    // report 1003.
    const bool bMeasured = m_pSearch->Measure(box, points, reference, [&](std::size_t nDone) {
        return m_zProgress.ReportPercentage(first + nDone, m_pTarget->GetPointNum());
    });
    // Written even after a cancellation: Measure first sets all values to out of limit, so points
    // not reached get a defined value.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!m_pTarget->SetData(first + i, m_iKey, &m_pSearch->GetValues()[i])) return Refuse();
    }
    return bMeasured;
}

// Recurses down to the leaves, since only these map to a run of consecutive point indices.
bool Comparison::AttachOutOfLimit(const OzmTgPointArrayIt& part) {
    if (!part.IsMosptNodeWithMospt()) {
        OzmTgPointArrayIt children[kChildren];
        if (!m_pTarget->GetChildPointCloudPart(part, children)) return Refuse();
        return std::ranges::all_of(children, [this](const auto& child) { return AttachOutOfLimit(child); });
    }
    std::uint64_t first = 0;
    if (!m_pTarget->ConvertArrayItExpToUniqueIndex(part, 0, first)) return Refuse();
    // Twice the upper limit: with a range of 0 to 5 it is 10, which no measured point can have, as
    // those stay at 5 or below.
    const float value = m_pSearch->GetOutOfLimit();
    for (std::uint32_t i = 0, nPoints = part.GetMosptNode()->GetPointNum(); i < nPoints; ++i) {
        if (!m_pTarget->SetData(first + i, m_iKey, &value)) return Refuse();
    }
    return true;
}

}  // namespace ozn
