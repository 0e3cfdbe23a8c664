#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "ozn/model/mesh/edit/OzmTgMultiTriangleBaseWithPrimitiveOperation.h"

namespace ozn {

/// Inserts the triangles of one section of a mesh that is being built, as if by AddTriangle within one edit scope.
///
/// Most of them lie between "inner" vertices, which belong to the section and which no other section has used yet.
/// Those need no instances, external entries or announcements, so they are wired directly. The stored bytes are the
/// same either way.
class OzmTgSectionFiller {
public:
    using Corners = std::array<std::int64_t, 3>;

    /// The section must have no edges or triangles yet.
    OzmTgSectionFiller(OzmTgMultiTriangleBaseWithPrimitiveOperation& mesh, std::uint64_t section);

    /// `indices` receives the global index of each triangle.
    bool Fill(std::span<const Corners> triangles, std::span<std::int64_t> indices);

private:
    /// What the triangles that leave the inner vertices bring along.
    struct Border {
        std::size_t m_nTriangles = 0;
        std::size_t m_nInstances = 0;
    };

    bool IsInner(std::int64_t vertex) const {
        const auto local = static_cast<std::uint64_t>(vertex - m_iFirstIndex);
        return local < m_vbInner.size() && m_vbInner[local];
    }
    bool AreInner(const Corners& corners) const {
        return IsInner(corners[0]) && IsInner(corners[1]) && IsInner(corners[2]);
    }
    Border MeasureBorder(std::span<const Corners> triangles) const;
    bool MayWireDirectly(std::size_t nTriangles, const Border& border) const;
    bool WireDirectly(const Corners& corners, std::int64_t& index);
    void SettleInnerVertices();

    OzmTgMultiTriangleBaseWithPrimitiveOperation& m_mesh;
    OzmTgSection& m_section;
    std::uint64_t m_iSection;
    std::int64_t m_iFirstIndex;
    std::vector<std::uint8_t> m_vbInner;
    /// A triangle came that shared no edge with the vertex's others. Without one, the vertex is manifold for certain.
    std::vector<std::uint8_t> m_vbSecondFan;
};

}  // namespace ozn
