#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"

namespace ozn {

/// Groups the vertices of a mesh that short edges join, so that neighbours on one surface are not taken to overlap.
///
/// An edge joins its ends when they fall into one cell of a grid. No single grid would do, since a cell wall can
/// part ends however near. So there are eight, shifted by half a cell along every combination of axes, and each has
/// groups of its own. The groups are vertex work data of the mesh for as long as this object lives.
class OzmTgVertexGroups {
public:
    static constexpr std::size_t kGrids = 8;
    /// For each grid, a vertex on the way to the group's root.
    using Links = std::array<std::int64_t, kGrids>;

    explicit OzmTgVertexGroups(const OzmTgMultiTriangle& mesh) : m_mesh(mesh) {}
    OzmTgVertexGroups(const OzmTgVertexGroups&) = delete;
    OzmTgVertexGroups& operator=(const OzmTgVertexGroups&) = delete;
    ~OzmTgVertexGroups();

    /// Cells are twice the group size. Failures call the assert hook.
    bool Build(float groupSize);
    /// Once the groups are built, these are the roots themselves.
    Links GetLinks(std::int64_t vertex) const;

private:
    bool JoinEnds(std::int64_t edge, const float origin[3], float scale);
    std::int64_t GetVertexGroupRoot(std::int64_t vertex, std::size_t grid);
    bool LinkPathTo(std::int64_t root, std::size_t grid);
    bool Flatten();

    const OzmTgMultiTriangle& m_mesh;
    std::optional<std::uint32_t> m_iKey;
    /// The vertices that the last search for a root went through, the root included.
    std::vector<std::int64_t> m_viPath;
};

}  // namespace ozn
