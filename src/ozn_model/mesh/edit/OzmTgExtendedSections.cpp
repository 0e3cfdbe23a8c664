/*
 * Chooses the leaf section that a new primitive goes into, and splits a leaf in two when it runs
 * short of room. Extended sections form a binary tree, which is searched downwards from a given
 * section: towards a point if there is one, else to a leaf with little load. If the leaf found is
 * too full, AddExtendedSection gives it two children, and the search runs again from that leaf,
 * now their parent.
 */
#include <algorithm>

#include "ozn/model/mesh/edit/OzmTgMultiTriangleBaseWithPrimitiveOperation.h"

namespace ozn {
namespace {

using Operation = OzmTgMultiTriangleBaseWithPrimitiveOperation;

const OzmTgSection* st_GetChild(const OzmTgMultiSection& mesh, const OzmTgSection& parent, int child) {
    return mesh.GetSection(static_cast<std::uint64_t>(parent.GetChildIndex(child)));
}

float st_GetSquareDistanceToCenter(const OzmTgSection& section, const float point[3]) {
    float sum = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float gap = point[axis] - section.GetMMBox().GetCenter(axis);
        sum += gap * gap;
    }
    return sum;
}

const OzmTgSection* st_FindNearestLeaf(const OzmTgMultiSection& mesh, const OzmTgSection* pSection,
                                       const float point[3]) {
    while (!pSection->IsLeafExtendedSection()) {
        const OzmTgSection* pFirst = st_GetChild(mesh, *pSection, 0);
        const OzmTgSection* pSecond = st_GetChild(mesh, *pSection, 1);
        if (!pFirst || !pSecond) return nullptr;
        // Squared distances order the same way as distances, so no root is taken. A tie goes to
        // the second child: with centres at x = 0 and x = 4, a point at x = 2 has a square of 4 to
        // both.
        const bool bSecond =
            st_GetSquareDistanceToCenter(*pSecond, point) <= st_GetSquareDistanceToCenter(*pFirst, point);
        pSection = bSecond ? pSecond : pFirst;
    }
    return pSection;
}

/// Counted in thousands, so that a run of neighbouring triangles stays in one section.
int st_GetLoad(const OzmTgSection* pSection) {
    // Whole-number division gives 1000 and 1999 elements the same load of 1, while 2000 counts as
    // 2.
    return (pSection->GetPrimitiveNum(tg::kVertex) + pSection->GetPrimitiveNum(tg::kEdge) +
            pSection->GetPrimitiveNum(tg::kTriangle)) /
           1000;
}

/// Looks only at the shallowest level that has leaves.
const OzmTgSection* st_FindLeastLoadedLeaf(const OzmTgMultiSection& mesh, const OzmTgSection* pSection) {
    for (std::vector<const OzmTgSection*> level = {pSection};;) {
        std::vector<const OzmTgSection*> leaves, inner;
        for (const OzmTgSection* pParent : level) {
            for (int child = 0; child < 2; ++child) {
                const OzmTgSection* pChild = st_GetChild(mesh, *pParent, child);
                if (!pChild) return nullptr;
                (pChild->IsLeafExtendedSection() ? leaves : inner).push_back(pChild);
            }
        }
        // The first of equally loaded leaves wins, so additions keep going to it until its load
        // passes a thousand. Emptier leaves on deeper levels are not considered.
        if (!leaves.empty()) return *std::ranges::min_element(leaves, {}, st_GetLoad);
        level = std::move(inner);
    }
}

}  // namespace

bool Operation::GetLeafExtendedSectionToAddPrimitive(const float* pPoint, std::uint64_t section,
                                                     std::uint64_t* pLeaf) const {
    const OzmTgSection* pSection = GetSection(section);
    if (pSection && !pSection->IsLeafExtendedSection()) {
        pSection = pPoint ? st_FindNearestLeaf(*this, pSection, pPoint) : st_FindLeastLoadedLeaf(*this, pSection);
        if (pSection) section = static_cast<std::uint64_t>(pSection->GetOwnIndex());
    }
    *pLeaf = section;
    // On refusal *pLeaf holds the section that was asked for, not a leaf to add to.
    return pSection || Refuse();
}

bool Operation::GetOrCreateLeafExtendedSectionToAddPrimitive(const float* pPoint, std::uint64_t section,
                                                             std::uint64_t* pLeaf) {
    if (!GetLeafExtendedSectionToAddPrimitive(pPoint, section, pLeaf)) return Refuse();
    // Instances and free slots are not counted towards "nearly full", but take room all the same.
    if (const OzmTgSection& leaf = *GetSection(*pLeaf); !leaf.IsNearlyFull() && leaf.HasRoomForTriangle()) return true;
    return (AddExtendedSection(*pLeaf) && GetLeafExtendedSectionToAddPrimitive(pPoint, *pLeaf, pLeaf)) || Refuse();
}

bool Operation::AddExtendedSection(std::uint64_t section) {
    PreChangeByIndexOfSection(section, true);
    OnPreAddExtendedSection();
    // The numbers are taken before the pair is appended and the count moves on: with 5 sections
    // the children become 5 and 6.
    const std::uint64_t children[2] = {GetSectionCount(), GetSectionCount() + 1};
    if (!AppendExtendedPair(section)) return Refuse();
    bool bCombined = false;
    try {
        bCombined = ConvineExtendedSection(section, children);
    } catch (...) {
        // The pair is taken out here as well as on refusal, so that neither way out leaves the
        // section with children that were not completed.
        RemoveExtendedPair(section);
        throw;
    }
    if (bCombined) {
        // GrowthTakeBack reads this flag when the edit ends, clears it and calls OnGrownEditEnd.
        m_bGrownInEdit = true;
        return true;
    }
    RemoveExtendedPair(section);
    return Refuse();
}

}  // namespace ozn
