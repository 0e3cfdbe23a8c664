/*
 * Descends the trees of two meshes together and hands over the target's leaves, each with the
 * smallest reference part that the descent could narrow to. Boxes further apart than a radius cut
 * off whole subtrees. The two loops at the end then break a leaf into sections and these into
 * cells of vertices, which the comparisons process one at a time.
 */
#include "ozn_model/compare/OzmTgCompareWalk.h"

#include <algorithm>

namespace ozn {

OzmTgReach GetReach(const OzmTgMultiSection& mesh, const OzmTgMultiSectionPart& part, const OzmTguMMBox& box,
                    float radius) {
    float partBox[6];
    if (!mesh.GetMinMaxBox(part, partBox)) return Refuse(OzmTgReach::kFailed);
    // Compared as squares, which saves the root. Touching the limit counts as within: for radius
    // 3, a squared distance of 9 is still in reach.
    const float squareDistance = OzmTguMMBox::FromArray(partBox).GetSquareDistance(box);
    return squareDistance > radius * radius ? OzmTgReach::kBeyond : OzmTgReach::kWithin;
}

OzmTgReach NarrowReferencePart(const OzmTgMultiSection& reference, const OzmTguMMBox& box, float radius,
                               OzmTgMultiSectionPart& part) {
    const OzmTgReach whole = GetReach(reference, part, box, radius);
    // The loop only ever moves to a half that is within, so `whole` stays right for the narrowed
    // part.
    while (whole == OzmTgReach::kWithin && !reference.IsLeafMultiSectionPart(part)) {
        OzmTgMultiSectionPart lower, upper;
        if (!reference.GetChildMultiSectionPart(part, lower, upper)) return Refuse(OzmTgReach::kFailed);
        const OzmTgReach ofLower = GetReach(reference, lower, box, radius);
        const OzmTgReach ofUpper = GetReach(reference, upper, box, radius);
        if (ofLower == OzmTgReach::kFailed || ofUpper == OzmTgReach::kFailed) return OzmTgReach::kFailed;
        // Both within: the part cannot shrink further. Both beyond: the box lies in the gap
        // between them, as a point at 50 does between halves spanning 0 to 10 and 90 to 100 with
        // radius 2, although the parent's box contains it.
        if (ofLower == ofUpper) return ofLower;
        part = ofLower == OzmTgReach::kWithin ? lower : upper;
    }
    return whole;
}

bool OzmTgLeafWalk::CompareMultiSectionPart(const Part& part, Part referencePart) const {
    // A leaf is passed on without a distance test, so onLeaf must cope with one that is out of
    // reach.
    if (target.IsLeafMultiSectionPart(part)) return onLeaf(part, referencePart);

    float box[6];
    if (!target.GetMinMaxBox(part, box)) return Refuse();
    const OzmTgReach reach = NarrowReferencePart(reference, OzmTguMMBox::FromArray(box), radius, referencePart);
    if (reach != OzmTgReach::kWithin) return reach == OzmTgReach::kBeyond && onLeftOut(part);

    Part lower, upper;
    if (!target.GetChildMultiSectionPart(part, lower, upper)) return Refuse();
    return CompareMultiSectionPart(lower, referencePart) && CompareMultiSectionPart(upper, referencePart);
}

bool ForEachSectionOfLeaf(const OzmTgMultiSection& mesh, const OzmTgMultiSectionPart& leaf,
                          const std::function<bool(const OzmTgSection&, std::uint64_t)>& visit) {
    std::vector<std::uint64_t> sections;
    const OzmTgSection* pOriginal = mesh.GetSection(leaf.GetLastSection());
    if (!pOriginal || !pOriginal->GetAllChildSection(sections)) return Refuse();
    return std::ranges::all_of(sections, [&](std::uint64_t index) { return visit(*mesh.GetSection(index), index); });
}

bool ForEachVertexCell(const OzmTgMultiSection& mesh, std::uint64_t index,
                       const std::function<bool(const OzmTgVertexCell&)>& visit) {
    const OzmTgSection& section = *mesh.GetSection(index);
    if (!section.PrepareLocalSection(tg::kVertex, index)) return Refuse();

    // One cell is refilled for all visits to reuse its buffers; a visitor must copy what it wants
    // to keep.
    OzmTgVertexCell cell;
    for (std::uint16_t code = 0; code < kCellsPerSection; ++code) {
        const auto locals = section.GetLocalSectionPrimitives(tg::kVertex, code);
        if (locals.empty()) continue;
        float box[6];
        if (!mesh.GetMinMaxBox({index, 1}, tg::kVertex, code, box)) return Refuse();
        cell.box = OzmTguMMBox::FromArray(box);
        cell.vertices.clear();
        cell.points.clear();
        for (const std::uint16_t local : locals) {
            cell.vertices.push_back(tg::JoinIndex(index, local));
            section.GetPoint(local, cell.points.emplace_back().data());
        }
        if (!visit(cell)) return false;
    }
    return true;
}

}  // namespace ozn
