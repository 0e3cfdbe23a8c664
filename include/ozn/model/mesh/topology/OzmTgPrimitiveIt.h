#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/mesh/section/OzmTgIndex.h"

namespace ozn {

class OzmTgMultiSection;

/// The first primitive of the kind after `index` in a mesh's order, or the mesh's end mark.
OZN_API std::int64_t OzaTguGetNextPrimitive(const OzmTgMultiSection& mesh, std::uint32_t kind, std::int64_t index);

/// Walks the live primitives of one kind, section by section; a vertex is met once, as its base.
///
/// It holds only an index, so the mesh may be edited during a walk, and the current primitive removed. The end moves
/// when the mesh grows sections: a loop that adds primitives must ask for the end anew.
template <std::uint32_t Kind>
class OzmTgPrimitiveIt {
public:
    /// Names nothing, and does not move.
    OzmTgPrimitiveIt() = default;

    std::int64_t GetIndex() const { return m_iIndex; }
    bool operator==(const OzmTgPrimitiveIt& other) const { return m_iIndex == other.m_iIndex; }
    OzmTgPrimitiveIt& operator++() {
        if (m_pMesh) m_iIndex = OzaTguGetNextPrimitive(*m_pMesh, Kind, m_iIndex);
        return *this;
    }

private:
    friend class OzmTgMultiTriangleBaseWithIterativeAccess;

    OzmTgPrimitiveIt(const OzmTgMultiSection* pMesh, std::int64_t index) : m_iIndex(index), m_pMesh(pMesh) {}

    std::int64_t m_iIndex = -1;
    const OzmTgMultiSection* m_pMesh = nullptr;
};

using OzmTgVertexIt = OzmTgPrimitiveIt<tg::kVertex>;
using OzmTgEdgeIt = OzmTgPrimitiveIt<tg::kEdge>;
using OzmTgTriangleIt = OzmTgPrimitiveIt<tg::kTriangle>;

}  // namespace ozn
