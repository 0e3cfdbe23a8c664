/*
 * Walks the mesh for a visitor and hands it the vertices or triangles it wants, in the form its
 * type asks for. The walk goes from parts to sections, from sections through three axes of slabs
 * to cells, and from cells to primitives. On the way the visitor judges boxes: a negative verdict
 * skips what is inside, a positive one takes it whole, and 0 means to look closer. A nonzero
 * return from a delivery callback stops the walk and makes the visit fail.
 */
#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"
#include "ozn/model/mesh/facade/OzmTgMultiTrianglePrimitiveVisitor.h"

namespace ozn {
namespace {

using Visitor = OzmTgMultiTrianglePrimitiveVisitor;

constexpr int kCellsPerAxis = 4;

/// One visit. A callback may edit the mesh, so nothing that points into a section is kept across one.
class Walk {
public:
    // A type outside the range from kVertex to kTriangleOnlyWithPoint still has its boxes judged,
    // but no primitive is delivered. The range test relies on the order of the enumerators.
    Walk(const OzmTgMultiSection& mesh, Visitor& visitor, Visitor::VisitorType eType)
        : m_mesh(mesh),
          m_visitor(visitor),
          m_eType(eType),
          m_iKind(eType == Visitor::kVertex || eType == Visitor::kVertexWithData ? tg::kVertex : tg::kTriangle),
          m_bSelected(eType >= Visitor::kVertex && eType <= Visitor::kTriangleOnlyWithPoint) {}

    bool VisitPart(const OzmTgMultiSectionPart& part) const {
        float bounds[6];
        if (!m_mesh.GetMinMaxBox(part, bounds)) return Refuse();
        const OzmTguMMBox box = OzmTguMMBox::FromArray(bounds);
        // An empty box is skipped without asking the visitor.
        const std::int32_t verdict = box.IsEmpty() ? -1 : Check(&Visitor::CheckMMBox, box);
        if (verdict != 0) return verdict < 0 || !m_bSelected || TakePart(part);

        if (part.GetSectionNum() >= 2) {
            OzmTgMultiSectionPart first, second;
            return (m_mesh.GetChildMultiSectionPart(part, first, second) && VisitPart(first) && VisitPart(second)) ||
                   Refuse();
        }
        // The list is a copy of indices, so callbacks that edit the mesh cannot disturb the loop
        // over it.
        std::vector<std::uint64_t> sections;
        const OzmTgSection* pSection = m_mesh.GetSection(part.GetLastSection());
        if (!pSection || !pSection->GetAllChildSection(sections)) return Refuse();
        for (const std::uint64_t section : sections) {
            if (!VisitSection(section)) return Refuse();
        }
        return true;
    }

private:
    std::int32_t Check(std::int32_t (Visitor::*check)(const float[2][3]) const, const OzmTguMMBox& box) const {
        const float bounds[2][3] = {{box.m_afMin[0], box.m_afMin[1], box.m_afMin[2]},
                                    {box.m_afMax[0], box.m_afMax[1], box.m_afMax[2]}};
        return (m_visitor.*check)(bounds);
    }

    bool TakePart(const OzmTgMultiSectionPart& part) const {
        // Extended sections are numbered after the originals, so their index says nothing about
        // the part they belong to. They can be accepted because GetNextIndexOfSection visits the
        // descendants of an original before the next original. With 4 originals, a part of
        // sections 0 and 1, and 4 and 5 as children of 1, the order is 0, 1, 4, 5, 2, and the walk
        // ends at 2.
        const auto isInPart = [&](std::uint64_t section) {
            return section < m_mesh.GetOriginalSectionCount() ? section <= part.GetLastSection()
                                                              : section < m_mesh.GetSectionCount();
        };
        for (auto index = part.GetFirstSection(); isInPart(index); index = m_mesh.GetNextIndexOfSection(index)) {
            const OzmTgSection* pSection = m_mesh.GetSection(index);
            if (!pSection) return Refuse();
            // The record count is read again in each round, as a callback may have changed it.
            for (std::uint16_t local = 0; local < pSection->GetRecordCount(m_iKind); ++local) {
                if (pSection->IsPrimitive(m_iKind, local) && Deliver(*pSection, index, local) != 0) return Refuse();
            }
        }
        return true;
    }

    bool VisitSection(std::uint64_t index) const {
        const OzmTgSection& section = *m_mesh.GetSection(index);
        if (section.GetMMBox().IsEmpty()) return Refuse(true);
        // The cells must be prepared before VisitSlabs goes through them.
        return !m_bSelected ||
               (section.PrepareLocalSection(m_iKind, index) && VisitSlabs(index, 0, section.GetMMBox(), 0, false)) ||
               Refuse();
    }

    /// Narrows a box on one axis after the other, down to the cells. `code` holds the cell digits so far.
    bool VisitSlabs(std::uint64_t index, int axis, OzmTguMMBox outer, int code, bool bAllTaken) const {
        // After three axes the code is a number with three base-4 digits: digits 1, 2 and 3 give 1
        // * 16 + 2 * 4 + 3 = 27, out of 64 cells.
        if (axis == 3) return VisitCell(index, static_cast<std::uint16_t>(code), bAllTaken);
        for (int digit = 0; digit < kCellsPerAxis; ++digit) {
            // A fresh copy per slab, because narrowing changes the box in place.
            OzmTguMMBox box = outer;
            m_mesh.GetSection(index)->NarrowToLocalSection(m_iKind, axis, digit, box);
            // Minimum above maximum means that nothing lies in this slab.
            if (box.m_afMin[axis] > box.m_afMax[axis]) continue;
            // Once a box is taken whole, everything inside it counts as taken and the visitor is
            // not asked again.
            const std::int32_t verdict = bAllTaken ? 1 : Check(&Visitor::CheckMMBox, box);
            if (verdict >= 0 && !VisitSlabs(index, axis + 1, box, code * kCellsPerAxis + digit, verdict > 0)) {
                return false;
            }
        }
        return true;
    }

    bool VisitCell(std::uint64_t index, std::uint16_t cell, bool bAllTaken) const {
        const OzmTgSection& section = *m_mesh.GetSection(index);
        for (auto it = section.GetBeginLocalSectIndex(m_iKind, cell); it.GetLocalIndex() >= 0;) {
            const auto local = static_cast<std::uint16_t>(it.GetLocalIndex());
            if ((bAllTaken || IsWanted(section, local)) && Deliver(section, index, local) != 0) return false;
            // The step to the next entry follows the callback; if it fails, the visit ends as
            // failed.
            if (!section.GetNextSectID(it)) return false;
        }
        return true;
    }

    bool IsWanted(const OzmTgSection& section, std::uint16_t local) const {
        float points[9];
        if (m_iKind == tg::kVertex) {
            section.GetPoint(local, points);
            return m_visitor.CheckVertex(points) > 0;
        }
        section.GetTrianglePoint(local, points);
        // The visitor judges a triangle by its box. Here a verdict of 0 does not suffice, since
        // there is nothing smaller left to look at.
        return Check(&Visitor::CheckTriangle, OzmTguMMBox::FromTriangle(points)) > 0;
    }

    std::int32_t Deliver(const OzmTgSection& section, std::uint64_t index, std::uint16_t local) const {
        const std::int64_t primitive = tg::JoinIndex(index, local);
        if (m_eType == Visitor::kVertex) return m_visitor.DoForVertex(primitive);
        if (m_eType == Visitor::kTriangle) return m_visitor.DoForTriangle(primitive);
        // Coordinates go to the callback in this local buffer, not as pointers into the section.
        float points[9];
        if (m_eType == Visitor::kVertexWithData) {
            section.GetPoint(local, points);
            return m_visitor.DoForVertexWithData(primitive, points);
        }
        section.GetTrianglePoint(local, points);
        if (m_eType == Visitor::kTriangleOnlyWithPoint) return m_visitor.DoForTriangleOnlyWithPoint(primitive, points);
        std::int64_t vertices[3];
        for (int k = 0; k < 3; ++k)
            vertices[k] = section.GetBaseVertex(section.GetTriangles()[local].m_aiCorner[k], index);
        return m_visitor.DoForTriangleWithData(primitive, vertices, points);
    }

    const OzmTgMultiSection& m_mesh;
    Visitor& m_visitor;
    Visitor::VisitorType m_eType;
    std::uint32_t m_iKind;
    bool m_bSelected;
};

}  // namespace

OzmTgMultiTrianglePrimitiveVisitor::~OzmTgMultiTrianglePrimitiveVisitor() = default;

bool OzmTgMultiTriangle::DoForPrimitive(Visitor* pVisitor) {
    const Part top = GetTopMultiSectionPart();
    return DoForPrimitiveImpl(pVisitor, &top, this);
}

bool OzmTgMultiTriangle::DoForPrimitive(Visitor* pVisitor) const {
    const Part top = GetTopMultiSectionPart();
    // The null pointer leaves a visitor of a const mesh without a modifiable one.
    return DoForPrimitiveImpl(pVisitor, &top, nullptr);
}

bool OzmTgMultiTriangle::DoForPrimitiveImpl(Visitor* pVisitor, const Part* pPart,
                                            OzmTgMultiTriangle* pModifiable) const {
    const OzmTgAutoNestCounter visiting(&m_nVisits);
    if (!pVisitor || !pPart) return Refuse();
    // Set before the walk starts, so that the callbacks can reach the mesh.
    pVisitor->m_pMesh = this;
    pVisitor->m_pModifiableMesh = pModifiable;
    return Walk(*this, *pVisitor, pVisitor->m_eType).VisitPart(*pPart);
}

}  // namespace ozn
