/*
 * Gives the vertices of one triangle mesh their distance to another, as float vertex data under
 * the caller's key. OzmTgLeafWalk pairs the target's leaves with the reference part in reach; each
 * leaf is first filled with the out-of-limit value and then overwritten cell by cell with what the
 * search measures. Parts that the walk leaves out get only the fill. The search must have its
 * reference and range before the walk is built, because the walk takes both from it.
 */
#include "ozn/model/compare/OzmTgCompareMultiTriangle.h"

#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn_model/compare/OzmTgDistanceSearch.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"

namespace ozn {

OzmTgCompareMultiTriangle::OzmTgCompareMultiTriangle() = default;
OzmTgCompareMultiTriangle::~OzmTgCompareMultiTriangle() = default;

bool OzmTgCompareMultiTriangle::CompareMultiTriangle(OzmTriangleSet* pTarget, const OzmTriangleSet* pReference,
                                                     std::uint32_t key, const float range[2],
                                                     OzmTgProgressCB pfnProgress) {
    if (!pTarget || !pReference || pTarget == pReference) return Refuse();
    if (pTarget->GetValidTriangleCount() == 0 || pReference->GetValidTriangleCount() == 0) return Refuse();
    OzmAdditionalDataType eType = OZM_ADDITIONAL_DATA_TYPE_NONE;
    // The caller must have added the float data under this key beforehand; it is not created here.
    if (!pTarget->GetVertexDataType(key, &eType) || eType != OZM_ADDITIONAL_DATA_TYPE_FLOAT) return Refuse();
    if (!OzmTgDistanceSearch::IsValidRange(range)) return Refuse();
    const float testValue = 0;
    // A trial write to the first vertex, so that unwritable data is refused before the walk
    // starts.
    if (!pTarget->SetVertexData(pTarget->GetBeginVertex().GetIndex(), key, &testValue)) return Refuse();

    m_pTarget = &OzmTgMeshAccess::Layers(*pTarget);
    m_iKey = key;
    m_zProgress = OzmTgProgress(pfnProgress);
    if (!m_pSearch) m_pSearch = std::make_unique<OzmTgDistanceSearch>();
    m_pSearch->SetReference(OzmTgMeshAccess::Layers(*pReference), range);

    const auto onLeaf = [this](const Part& leaf, const Part& reference) { return CompareLeaf(leaf, reference); };
    const auto onLeftOut = [this](const Part& part) { return AttachOutOfLimit(part); };
    return OzmTgLeafWalk{*m_pTarget, m_pSearch->GetReference(), m_pSearch->GetMax(), onLeaf, onLeftOut}.Run();
}

// The fill comes first because CompareSection writes nothing for a cell whose measurement fails;
// its vertices then keep the out-of-limit value.
bool OzmTgCompareMultiTriangle::CompareLeaf(const Part& leaf, const Part& reference) {
    return AttachOutOfLimit(leaf) &&
           ForEachSectionOfLeaf(*m_pTarget, leaf, [&](const OzmTgSection& section, std::uint64_t index) {
               // The triangle index is of no use here, but it is archived, so files would differ without it.
               if (!section.PrepareLocalSection(tg::kTriangle, index)) return Refuse();
               // Cancellation is noticed here, once per section, since Measure gets no callback
               // below.
               return m_zProgress.ReportPercentage(leaf.GetLastSection(), m_pTarget->GetOriginalSectionCount()) &&
                      ForEachVertexCell(*m_pTarget, index,
                                        [&](const OzmTgVertexCell& cell) { return CompareSection(cell, reference); });
           });
}

bool OzmTgCompareMultiTriangle::CompareSection(const OzmTgVertexCell& cell, const Part& reference) {
    if (!m_pSearch->Measure(cell.box, cell.points, reference, nullptr)) return false;
    // Values come in the order of cell.points, which ForEachVertexCell keeps parallel to
    // cell.vertices.
    for (std::size_t i = 0; i < cell.vertices.size(); ++i) {
        if (!m_pTarget->SetData(tg::kVertex, cell.vertices[i], m_iKey, &m_pSearch->GetValues()[i])) return Refuse();
    }
    return true;
}

// Serves a single leaf and a whole left-out subtree alike, as the vertex iterators span any part.
bool OzmTgCompareMultiTriangle::AttachOutOfLimit(const Part& part) {
    const float value = m_pSearch->GetOutOfLimit();
    for (auto it = m_pTarget->GetBeginVertex(part), end = m_pTarget->GetEndVertex(part); it != end; ++it) {
        if (!m_pTarget->SetData(tg::kVertex, it.GetIndex(), m_iKey, &value)) return Refuse();
    }
    return true;
}

}  // namespace ozn
