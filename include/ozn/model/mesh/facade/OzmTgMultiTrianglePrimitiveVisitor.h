#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

class OzmTgMultiTriangle;

/// Counts a scope while it is open. The counter may be null.
class OzmTgAutoNestCounter {
public:
    explicit OzmTgAutoNestCounter(std::uint32_t* pnCounter) : m_pnCounter(pnCounter) {
        if (m_pnCounter) ++*m_pnCounter;
    }
    OzmTgAutoNestCounter(const OzmTgAutoNestCounter&) = delete;
    OzmTgAutoNestCounter& operator=(const OzmTgAutoNestCounter&) = delete;
    ~OzmTgAutoNestCounter() {
        if (m_pnCounter) --*m_pnCounter;
    }

private:
    std::uint32_t* m_pnCounter;
};

/// Receives the vertices or triangles of a mesh, or of a region of it, from OzmTgMultiTriangle::DoForPrimitive.
///
/// Override the callback that the type selects, and for a region the Check functions. A visit that accepts whole
/// boxes may edit the mesh; one that looks into a section fails when the points or topology of that section change.
class OZN_API OzmTgMultiTrianglePrimitiveVisitor {
public:
    /// Each selects the callback of its name; any other value selects none.
    enum VisitorType : std::int32_t {
        kVertex = 0,
        kVertexWithData = 1,
        kTriangle = 2,
        kTriangleWithData = 3,
        kTriangleOnlyWithPoint = 4,
    };

    explicit OzmTgMultiTrianglePrimitiveVisitor(VisitorType eType) : m_eType(eType) {}
    OzmTgMultiTrianglePrimitiveVisitor(const OzmTgMultiTrianglePrimitiveVisitor&) = default;
    OzmTgMultiTrianglePrimitiveVisitor& operator=(const OzmTgMultiTrianglePrimitiveVisitor&) = default;
    virtual ~OzmTgMultiTrianglePrimitiveVisitor();

    /// For a box given by its minimum and maximum: below 0 skips all in it, above 0 takes all, 0 asks about its parts.
    virtual std::int32_t CheckMMBox(const float /*box*/[2][3]) const { return 1; }
    /// Asked in the smallest boxes that got 0. Above 0 takes the primitive.
    virtual std::int32_t CheckVertex(const float /*point*/[3]) const { return 1; }
    virtual std::int32_t CheckTriangle(const float /*box*/[2][3]) const { return 1; }

    /// Anything but 0 stops the visit, which then calls the assert hook and answers false.
    virtual std::int32_t DoForVertex(std::int64_t /*vertex*/) { return 0; }
    virtual std::int32_t DoForTriangle(std::int64_t /*triangle*/) { return 0; }
    virtual std::int32_t DoForVertexWithData(std::int64_t /*vertex*/, const float /*point*/[3]) { return 0; }
    virtual std::int32_t DoForTriangleWithData(std::int64_t /*triangle*/, const std::int64_t /*vertices*/[3],
                                               const float /*points*/[9]) {
        return 0;
    }
    virtual std::int32_t DoForTriangleOnlyWithPoint(std::int64_t /*triangle*/, const float /*points*/[9]) { return 0; }

protected:
    /// The mesh of the running or last visit.
    const OzmTgMultiTriangle* GetMultiTriangle() const { return m_pMesh; }
    /// Null when that mesh was const.
    OzmTgMultiTriangle* ModifyMultiTriangle() const { return m_pModifiableMesh; }

private:
    friend class OzmTgMultiTriangle;

    OzmTgMultiTriangle* m_pModifiableMesh = nullptr;
    const OzmTgMultiTriangle* m_pMesh = nullptr;
    VisitorType m_eType;
};

}  // namespace ozn
