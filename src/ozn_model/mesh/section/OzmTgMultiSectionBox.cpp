/*
 * Keeps a binary tree of bounding boxes over the original sections and answers box and
 * nearest-section queries from it. A range is named by its last section and its length, a power of
 * two; length 1 means the section's own box, and longer ranges have a node. A change marks the
 * section and the nodes above it stale, and boxes are merged again from the leaves up when one is
 * asked for, even through const methods. FindCachedBox does not refresh what it returns, so
 * UpdateCopmlexMMBox has to run first.
 */
#include <cmath>

#include "ozn/model/mesh/section/OzmTgMultiSection.h"

namespace ozn {
namespace {

/// A point is what remains of the box of a section without vertices, so it counts only when there is nothing else.
OzmTguMMBox st_Merge(const OzmTguMMBox& a, const OzmTguMMBox& b) {
    if (b.IsEmpty()) return a;
    if (a.IsEmpty()) return b;
    if (a.IsPoint() != b.IsPoint()) return a.IsPoint() ? b : a;
    OzmTguMMBox merged = b;
    // Two points merge to the point halfway between them, not to a box spanning both: 2 and 4 on
    // an axis give 3 as minimum and maximum alike.
    if (a.IsPoint()) {
        for (int axis = 0; axis < 3; ++axis) {
            merged.m_afMin[axis] = merged.m_afMax[axis] = (a.m_afMin[axis] + b.m_afMin[axis]) * 0.5f;
        }
    } else {
        merged.Add(a);
    }
    return merged;
}

}  // namespace

OzmTgMultiSection::Node* OzmTgMultiSection::FindNode(std::uint64_t last, std::uint64_t count) const {
    // The node number is the first section of the range's second half, which differs for each
    // range. With 8 sections, the whole (last 7, count 8) is node 4, its halves (3, 4) and (7, 4)
    // are nodes 2 and 6, and the pair (1, 2) is node 1. Entry 0 belongs to no range.
    const std::uint64_t node = last - count / 2 + 1;
    return count >= 2 && node < m_vzNode.size() ? &m_vzNode[node] : nullptr;
}

const OzmTguMMBox* OzmTgMultiSection::FindCachedBox(std::uint64_t last, std::uint64_t count) const {
    if (count == 1) return GetSection(last) ? &GetSection(last)->GetMMBox() : nullptr;
    const Node* pNode = FindNode(last, count);
    return pNode ? &pNode->m_zBox : nullptr;
}

bool OzmTgMultiSection::GetCopmlexDivisionAxis(std::uint64_t last, std::uint64_t count, std::uint32_t* pAxis) const {
    const Node* pNode = FindNode(last, count);
    if (!pAxis || !pNode || pNode->m_iAxis >= Node::kNoAxis) return Refuse();
    *pAxis = pNode->m_iAxis;
    return true;
}

bool OzmTgMultiSection::SetCopmlexDivisionAxis(std::uint64_t last, std::uint64_t count, std::uint32_t axis) {
    Node* pNode = FindNode(last, count);
    if (!pNode || axis >= Node::kNoAxis) return Refuse();
    pNode->m_iAxis = axis;
    return true;
}

bool OzmTgMultiSection::UpdateCopmlexMMBox(std::uint64_t last, std::uint64_t count) const {
    if (count == 1) {
        const OzmTgSection* pSection = GetSection(last);
        return (pSection && (!pSection->IsMMBoxDirty() || pSection->RecalcMMBox(last))) || Refuse();
    }
    Node* pNode = FindNode(last, count);
    if (!pNode) return Refuse();
    // Ending the descent here relies on each change further down having marked this node through
    // InvalidateCopmlexMMBox.
    if (pNode->m_iState != Node::kStale) return true;

    const std::uint64_t half = count / 2;
    // The range (7, 8) splits into (7, 4) and (3, 4). If either fails, the node stays stale and is
    // tried again on the next call.
    if (!UpdateCopmlexMMBox(last, half) || !UpdateCopmlexMMBox(last - half, half)) return Refuse();
    const OzmTguMMBox& first = *FindCachedBox(last - half, half);
    const OzmTguMMBox& second = *FindCachedBox(last, half);
    // The order decides between zeros of either sign, and so reaches the archive.
    pNode->m_zBox = half == 1 ? st_Merge(first, second) : st_Merge(second, first);
    pNode->m_iState = Node::kValid;
    return true;
}

bool OzmTgMultiSection::InvalidateCopmlexMMBox(std::uint64_t last, std::uint64_t count) const {
    do {
        Node* pNode = FindNode(last, count);
        if (!pNode) return Refuse();
        // The ancestors of a stale node are stale already.
        if (std::exchange(pNode->m_iState, Node::kStale) == Node::kStale) break;
        // Moves to the range twice as long that holds this one. For section 4 of 8 the steps are
        // (5, 2), (7, 4) and (7, 8), which are nodes 5, 6 and 4.
        count *= 2;
        last |= count - 1;
    } while (count <= GetOriginalSectionCount());
    return true;
}

bool OzmTgMultiSection::OnUpdateSectionMMBox(std::uint64_t section) const {
    const OzmTgSection* pSection = GetSection(section);
    if (!pSection) return Refuse();
    pSection->m_bBoxDirty = true;
    // Setting the lowest bit gives the last section of the pair, 5 for both 4 and 5. A section
    // beyond the original ones has no node, so it is marked dirty but the call is refused.
    return InvalidateCopmlexMMBox(section | 1, 2);
}

void OzmTgMultiSection::UpdateAllSections() {
    ForEachSection([&](OzmTgSection& section, std::uint64_t index) {
        section.UpdateIfChanged(index);
        if (index < GetOriginalSectionCount()) OnUpdateSectionMMBox(index);
    });
}

bool OzmTgMultiSection::GetCopmlexMMBox(std::uint64_t last, std::uint64_t count, float* pBox) const {
    if (!pBox || !UpdateCopmlexMMBox(last, count)) return Refuse();
    FindCachedBox(last, count)->CopyTo(pBox);
    return true;
}

bool OzmTgMultiSection::GetWholeMMBox(float* pBox) const { return GetMinMaxBox(GetTopMultiSectionPart(), pBox); }

bool OzmTgMultiSection::GetMinMaxBox(const OzmTgMultiSectionPart& part, float* pBox) const {
    return GetCopmlexMMBox(part.GetLeafSection(), part.GetSectionNum(), pBox);
}

bool OzmTgMultiSection::GetMinMaxBox(const OzmTgMultiSectionPart& part, std::uint32_t kind, std::uint16_t cell,
                                     float* pBox) const {
    if (!GetMinMaxBox(part, pBox)) return Refuse();
    OzmTguMMBox box = OzmTguMMBox::FromArray(pBox);
    // pBox already holds the box of the whole part, which stands as the answer when the part is
    // not a leaf or there is nothing to narrow.
    if (!IsLeafMultiSectionPart(part) || box.IsEmpty()) return true;

    const OzmTgSection& section = *GetSection(part.GetLeafSection());
    if (!section.PrepareLocalSection(kind, part.GetLeafSection())) return Refuse();
    // cell packs two bits per axis, the first axis highest: 27 is 01 10 11 in binary and picks 1,
    // 2 and 3.
    for (int axis = 0; axis < 3; ++axis) section.NarrowToLocalSection(kind, axis, (cell >> (4 - 2 * axis)) & 3, box);
    box.CopyTo(pBox);
    return true;
}

bool OzmTgMultiSection::GetSectionIndexToAddPoint(const float* pPoint, std::int64_t* pSection) const {
    if (pSection) *pSection = tg::kInvalid;
    const std::uint64_t count = GetOriginalSectionCount();
    // Updating the whole range first brings the boxes up to date that the descent reads from the
    // cache.
    if (!pPoint || !pSection || !UpdateCopmlexMMBox(count - 1, count)) return Refuse();
    return GetSectionIndexToAddPoint(pPoint, 0, count - 1, count, pSection);
}

bool OzmTgMultiSection::GetSectionIndexToAddPoint(const float* pPoint, std::uint32_t depth, std::uint64_t last,
                                                  std::uint64_t count, std::int64_t* pSection) const {
    if (pSection) *pSection = tg::kInvalid;
    if (!pPoint || !pSection) return Refuse();
    do {
        std::uint32_t axis = 0;
        if (depth++ >= m_nDivisions || !GetCopmlexDivisionAxis(last, count, &axis)) return Refuse();
        count /= 2;
        const OzmTguMMBox* pFirst = FindCachedBox(last - count, count);
        const OzmTguMMBox* pSecond = FindCachedBox(last, count);
        if (!pFirst || !pSecond) return Refuse();

        const auto isUsable = [&](const OzmTguMMBox* pBox) { return pBox->m_afMax[axis] >= pBox->m_afMin[axis]; };
        const auto distance = [&](const OzmTguMMBox* pBox) {
            return std::abs(pPoint[axis] - pBox->GetCenter(static_cast<int>(axis)));
        };
        // With no usable box in either half the answer is section 0, except between two single
        // sections, where the call is refused.
        if (!isUsable(pFirst) && !isUsable(pSecond)) {
            if (count == 1) return Refuse();
            last = 0;
            break;
        }
        // Keeping last picks the second half, lowering it by count the first. Equal distances go
        // to the first, so from (7, 8) a point midway leads to (3, 4).
        if (isUsable(pFirst) && (!isUsable(pSecond) || distance(pSecond) >= distance(pFirst))) last -= count;
    } while (count > 1);
    *pSection = static_cast<std::int64_t>(last);
    return true;
}

}  // namespace ozn
