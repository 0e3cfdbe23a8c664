/*
 * Keeps eight separate union-find forests over the vertices, one for each shifted grid, with the
 * links stored in the mesh's work data. Build joins the ends of each edge in the grids where they
 * share a cell, then flattens the trees so that GetLinks gives roots. GetVertexGroupRoot leaves
 * its path in m_viPath for LinkPathTo, so no other search may come between the two.
 */
#include "ozn_model/compare/OzmTgVertexGroups.h"

#include <cstring>
#include <limits>

#include "ozn_model/compare/OzmTguCompareGeometry.h"

namespace ozn {

OzmTgVertexGroups::~OzmTgVertexGroups() {
    // The key is set only once attaching has succeeded; a Build that fails later leaves the
    // detaching to this place.
    if (m_iKey) m_mesh.DetachWorkVertexData(*m_iKey);
}

bool OzmTgVertexGroups::Build(float groupSize) {
    std::uint32_t key = 0;
    if (!m_mesh.AttachWorkVertexData("TG_DETECT_OVERLAP_GROUP", sizeof(Links), &key)) return Refuse();
    m_iKey = key;

    float box[6];
    if (!m_mesh.GetMinMaxBox(box)) return Refuse();
    // A group size of 0.1 gives scale 5 and so cells 0.2 wide. Without a positive size, the
    // infinite scale sends all positions to the lowest integer, and every edge joins its ends.
    const float scale = groupSize > 0 ? 0.5f / groupSize : std::numeric_limits<float>::infinity();
    for (auto edge = m_mesh.GetBeginEdge(), end = m_mesh.GetEndEdge(); edge != end; ++edge) {
        if (!JoinEnds(edge.GetIndex(), box, scale)) return Refuse();
    }
    return Flatten() || Refuse();
}

OzmTgVertexGroups::Links OzmTgVertexGroups::GetLinks(std::int64_t vertex) const {
    // A vertex that was never linked to another has no record.
    Links links;
    links.fill(vertex);
    if (const void* pStored = m_mesh.GetWorkVertexData(vertex, *m_iKey)) std::memcpy(&links, pStored, sizeof links);
    return links;
}

bool OzmTgVertexGroups::JoinEnds(std::int64_t edge, const float origin[3], float scale) {
    std::int64_t ends[2];
    std::int32_t cells[2][6];
    if (!m_mesh.GetVertexFromEdge(edge, ends) || !OzaTguGetVertexGroupCell(m_mesh, ends[0], origin, scale, cells[0]) ||
        !OzaTguGetVertexGroupCell(m_mesh, ends[1], origin, scale, cells[1])) {
        return false;
    }
    const auto isShared = [&](std::size_t axis, std::size_t shift) {
        return cells[0][2 * axis + shift] == cells[1][2 * axis + shift];
    };
    for (std::size_t grid = 0; grid < kGrids; ++grid) {
        // The bits of the grid number shift x, y and z in turn: grid 5 (binary 101) is shifted
        // along x and z but not y.
        if (!isShared(0, grid >> 2) || !isShared(1, grid >> 1 & 1) || !isShared(2, grid & 1)) continue;
        const std::int64_t root = GetVertexGroupRoot(ends[0], grid);
        if (!LinkPathTo(root, grid)) return false;
        // The root is already known to be replaced, so only the path matters here. Linking all of
        // it, the old root included, is what merges the two groups.
        GetVertexGroupRoot(ends[1], grid);
        if (!LinkPathTo(root, grid)) return false;
    }
    return true;
}

std::int64_t OzmTgVertexGroups::GetVertexGroupRoot(std::int64_t vertex, std::size_t grid) {
    m_viPath.clear();
    do {
        m_viPath.push_back(vertex);
        vertex = GetLinks(vertex)[grid];
    } while (vertex != m_viPath.back());
    return vertex;
}

bool OzmTgVertexGroups::LinkPathTo(std::int64_t root, std::size_t grid) {
    // The last two of a path that ends at this root lead there already.
    const std::size_t nLinked = m_viPath.back() == root ? 2 : 0;
    // For the path 7, 4, 2 with root 2, only 7 is rewritten. The sum on the left avoids an
    // unsigned underflow when the path is the root alone.
    for (std::size_t i = 0; i + nLinked < m_viPath.size(); ++i) {
        Links links = GetLinks(m_viPath[i]);
        links[grid] = root;
        if (!m_mesh.SetWorkVertexData(m_viPath[i], *m_iKey, &links)) return false;
    }
    return true;
}

bool OzmTgVertexGroups::Flatten() {
    for (auto it = m_mesh.GetBeginVertex(), end = m_mesh.GetEndVertex(); it != end; ++it) {
        const std::int64_t vertex = it.GetIndex();
        const Links links = GetLinks(vertex);
        for (std::size_t grid = 0; grid < kGrids; ++grid) {
            // Later joins may have put a root below another one, so paths are shortened once more
            // after the last edge.
            if (links[grid] != vertex && !LinkPathTo(GetVertexGroupRoot(vertex, grid), grid)) return false;
        }
    }
    return true;
}

}  // namespace ozn
