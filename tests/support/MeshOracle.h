/*
 * Checks a triangle mesh against a slow but simple model of it. The oracle stores only points and
 * triangle corners; each comparison rebuilds the adjacency from them and holds the mesh's counts,
 * iterators and queries against the result. The edit generator drives both sides: it draws an edit
 * from a seeded source, applies it to the mesh and repeats it on the public oracle, so that a
 * caller can compare the two after any number of edits. Indices come from the mesh and serve as
 * keys in the oracle, so both must start from the same content.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"
#include "support/TestMesh.h"

namespace ozn::test {

/// What a mesh should hold, by global index, in plain maps. All adjacency is derived by brute force.
struct MeshOracle {
    using IndexSet = std::set<std::int64_t>;
    using Ends = std::pair<std::int64_t, std::int64_t>;

    /// Also removes the corners that no other triangle uses.
    void RemoveTriangle(std::int64_t triangle) {
        // A copy, because the erase below would leave a reference dangling. The triangle has to go
        // first, or IsUsed would still find its corners in use. A corner that a degenerate
        // triangle repeats is erased twice, which does no harm.
        const MeshCorners corners = triangles.at(triangle);
        triangles.erase(triangle);
        for (const std::int64_t corner : corners) {
            if (!IsUsed(corner)) points.erase(corner);
        }
    }

    bool IsUsed(std::int64_t vertex) const {
        for (const auto& [triangle, corners] : triangles) {
            if (corners[0] == vertex || corners[1] == vertex || corners[2] == vertex) return true;
        }
        return false;
    }

    /// Compares every query. Inside an edit scope boxes and non-manifold marks lag, so pass `bSettled` as false.
    void ExpectMatches(const OzmTgMultiTriangle& mesh, bool bSettled = true) const {
        // Only atVertex and atEdge are filled here. ExpectEdges adds edgeIndex and edgesAtVertex,
        // which the triangle and vertex checks read, so it has to run before them.
        Adjacency adjacency;
        for (const auto& [triangle, corners] : triangles) {
            for (std::size_t k = 0; k < 3; ++k) {
                adjacency.atVertex[corners[k]].insert(triangle);
                // The sets absorb repeats: the degenerate triangle {4, 4, 7} has the sides (4, 4),
                // (4, 7) and (4, 7), which makes two edges, each with this triangle once.
                adjacency.atEdge[Side(corners, k)].insert(triangle);
            }
        }
        ASSERT_EQ(mesh.GetValidVertexCount(), std::ssize(points));
        ASSERT_EQ(mesh.GetValidEdgeCount(), std::ssize(adjacency.atEdge));
        ASSERT_EQ(mesh.GetValidTriangleCount(), std::ssize(triangles));
        ASSERT_EQ(Walk(mesh.GetBeginVertex(), mesh.GetEndVertex()), KeysOf(points));
        ASSERT_EQ(Walk(mesh.GetBeginTriangle(), mesh.GetEndTriangle()), KeysOf(triangles));
        // A fatal failure in a helper returns from that helper alone. The wrapper stops here as
        // well, before later checks use half-filled adjacency.
        ASSERT_NO_FATAL_FAILURE(ExpectEdges(mesh, adjacency));
        ASSERT_NO_FATAL_FAILURE(ExpectTriangles(mesh, adjacency));
        ASSERT_NO_FATAL_FAILURE(ExpectVertices(mesh, adjacency, bSettled));
        if (bSettled) ExpectBox(mesh);
    }

    std::map<std::int64_t, MeshPoint> points;
    std::map<std::int64_t, MeshCorners> triangles;

private:
    struct Adjacency {
        std::map<std::int64_t, IndexSet> atVertex;
        std::map<Ends, IndexSet> atEdge;
        std::map<Ends, std::int64_t> edgeIndex;
        std::map<std::int64_t, IndexSet> edgesAtVertex;
    };

    // The side from corner k to the next, lower index first, so that triangles which run along it
    // in opposite directions share one key. Side 2 wraps round: {5, 9, 3} gives (5, 9), (3, 9) and
    // (3, 5).
    static Ends Side(const MeshCorners& corners, std::size_t k) {
        return std::minmax(corners[k], corners[(k + 1) % 3]);
    }
    static MeshIndices Sorted(MeshIndices indices) {
        std::sort(indices.begin(), indices.end());
        return indices;
    }
    static MeshIndices Listed(const IndexSet& indices) { return {indices.begin(), indices.end()}; }
    template <class Map>
    static MeshIndices KeysOf(const Map& map) {
        MeshIndices keys;
        for (const auto& entry : map) keys.push_back(entry.first);
        return keys;
    }
    // Sorting makes the order of iteration irrelevant, but an index that is visited twice stays
    // twice in the list and fails the comparison.
    template <class It>
    static MeshIndices Walk(It it, It end) {
        MeshIndices indices;
        for (; it != end; ++it) indices.push_back(it.GetIndex());
        return Sorted(indices);
    }

    static void ExpectEdges(const OzmTgMultiTriangle& mesh, Adjacency& adjacency) {
        MeshIndices found;
        for (const std::int64_t edge : Walk(mesh.GetBeginEdge(), mesh.GetEndEdge())) {
            std::int64_t ends[2];
            ASSERT_TRUE(mesh.GetVertexFromEdge(edge, ends) && mesh.GetAllTriangleFromEdge(edge, found));
            // Two edges with the same ends fail here. The ends are not sorted first, so the mesh
            // has to report the lower one first.
            ASSERT_TRUE(adjacency.edgeIndex.emplace(Ends(ends[0], ends[1]), edge).second) << "edge " << edge;
            // Ends that no triangle has get a new, empty set, which then differs from any
            // triangles the mesh lists.
            const IndexSet& expected = adjacency.atEdge[Ends(ends[0], ends[1])];
            ASSERT_EQ(Sorted(found), Listed(expected)) << "edge " << edge;
            ASSERT_EQ(mesh.IsEdgeFree(edge), expected.size() == 1);
            ASSERT_EQ(mesh.IsEdgeNonManifold(edge), expected.size() > 2);
            // An edge from a vertex to itself enters the set of that vertex once.
            for (const std::int64_t end : ends) adjacency.edgesAtVertex[end].insert(edge);
        }
        ASSERT_EQ(adjacency.edgeIndex.size(), adjacency.atEdge.size());
    }

    void ExpectTriangles(const OzmTgMultiTriangle& mesh, const Adjacency& adjacency) const {
        MeshIndices found;
        for (const auto& [triangle, expected] : triangles) {
            MeshCorners corners, edges;
            float at[9];
            ASSERT_TRUE(mesh.GetVertexFromTriangle(triangle, corners.data()) &&
                        mesh.GetEdgeFromTriangle(triangle, edges.data()) && mesh.GetTrianglePoint(triangle, at) &&
                        mesh.GetNeighborTriangle(triangle, found));
            // The order counts too, so a reversed or rotated triangle is a mismatch.
            ASSERT_EQ(corners, expected) << "triangle " << triangle;
            IndexSet neighbors;
            for (std::size_t k = 0; k < 3; ++k) {
                // Edge k has to be the one from corner k to corner k + 1.
                ASSERT_EQ(edges[k], adjacency.edgeIndex.at(Side(corners, k)));
                ASSERT_EQ((MeshPoint{at[3 * k], at[3 * k + 1], at[3 * k + 2]}), points.at(corners[k]));
                // Merging moves nodes out of its source, hence the temporary copy of the set. A
                // triangle that shares several sides is still one neighbor.
                neighbors.merge(IndexSet(adjacency.atEdge.at(Side(corners, k))));
            }
            // Each side's set holds the triangle itself, which is not its own neighbor.
            neighbors.erase(triangle);
            ASSERT_EQ(Sorted(found), Listed(neighbors)) << "triangle " << triangle;
        }
    }

    void ExpectVertices(const OzmTgMultiTriangle& mesh, Adjacency& adjacency, bool bSettled) const {
        MeshIndices edges, fan, fanAlone;
        for (const auto& [vertex, expected] : points) {
            MeshPoint point;
            ASSERT_TRUE(mesh.GetVertexPoint(vertex, point.data()) && mesh.GetAllTriangleFromVertex(vertex, fanAlone) &&
                        mesh.GetAllEdgeAndTriangleFromVertex(vertex, edges, fan));
            ASSERT_EQ(point, expected);
            ASSERT_EQ(fanAlone, fan);
            // For a vertex without triangles this creates the empty entry that IsOneFan later
            // looks up with at(), which would throw if there were none.
            ASSERT_EQ(Sorted(fan), Listed(adjacency.atVertex[vertex])) << "vertex " << vertex;
            ASSERT_EQ(Sorted(edges), Listed(adjacency.edgesAtVertex[vertex])) << "vertex " << vertex;
            ASSERT_EQ(mesh.IsVertexNotUsed(vertex), fan.empty());
            // Whether a degenerate triangle makes a vertex non-manifold depends on where the walk starts.
            if (bSettled && std::ranges::none_of(fan, [&](std::int64_t t) { return IsDegenerate(t); })) {
                ASSERT_EQ(mesh.IsVertexNonManifold(vertex), !IsOneFan(vertex, adjacency)) << "vertex " << vertex;
            }
        }
    }

    bool IsDegenerate(std::int64_t triangle) const {
        const MeshCorners& corners = triangles.at(triangle);
        return IndexSet(corners.begin(), corners.end()).size() < 3;
    }

    // Floods from one triangle at the vertex to the next across their shared edges, and compares
    // what it reached with all that are there. With {0, 1, 2} and {0, 2, 3} it crosses edge (0, 2)
    // and reaches both, so vertex 0 has one fan. With {0, 1, 2} and {0, 3, 4} it is stuck after
    // the first, a bow-tie.
    bool IsOneFan(std::int64_t vertex, const Adjacency& adjacency) const {
        const IndexSet& around = adjacency.atVertex.at(vertex);
        IndexSet reached;
        // Starts with the first triangle, or with none: then both sets stay empty and an unused
        // vertex counts as manifold.
        for (MeshIndices pending(around.begin(), std::next(around.begin(), !around.empty())); !pending.empty();) {
            const std::int64_t triangle = pending.back();
            pending.pop_back();
            // A triangle can be pending more than once; skipping those already reached ends the
            // walk round a closed fan.
            if (!reached.insert(triangle).second) continue;
            for (const std::int64_t corner : triangles.at(triangle)) {
                if (corner == vertex) continue;
                const IndexSet& across = adjacency.atEdge.at(std::minmax(vertex, corner));
                // Three or more triangles at one edge make both its ends non-manifold, even if the
                // flood would reach them all.
                if (across.size() > 2) return false;
                pending.insert(pending.end(), across.begin(), across.end());
            }
        }
        return reached == around;
    }

    void ExpectBox(const OzmTgMultiTriangle& mesh) const {
        float box[6];
        ASSERT_TRUE(mesh.GetMinMaxBox(box));
        // An empty mesh still has to return a box, but there are no extremes to compare it with.
        for (std::size_t axis = 0; axis < 3 && !points.empty(); ++axis) {
            const auto [low, high] =
                std::ranges::minmax_element(points, {}, [&](const auto& entry) { return entry.second[axis]; });
            // A section with a single vertex has a box that is a little wider.
            EXPECT_NEAR(box[axis], low->second[axis], 2e-5 * (1 + std::abs(box[axis])));
            EXPECT_NEAR(box[axis + 3], high->second[axis], 2e-5 * (1 + std::abs(box[axis + 3])));
        }
    }
};

/// Makes the same seeded edits to a mesh and its oracle. Triangles grow from existing edges and vertices, so that
/// strips, closed fans, bow-ties and edges with three triangles all turn up.
class RandomMeshEdits {
public:
    /// Seeds a mesh that was never built.
    RandomMeshEdits(TestMesh& mesh, std::uint32_t seed, std::uint32_t nDivisions = 2) : m_mesh(mesh), m_random(seed) {
        std::vector<MeshPoint> points(12);
        for (MeshPoint& point : points) point = NewPoint();
        const MeshIndices vertices = mesh.Seed(points, nDivisions);
        // Relies on Seed returning the indices in the order of the points.
        for (std::size_t i = 0; i < points.size(); ++i) oracle.points[vertices[i]] = points[i];
    }
    /// Goes on from where `other` is, on a copy of its mesh.
    RandomMeshEdits(TestMesh& copy, const RandomMeshEdits& other)
        : oracle(other.oracle), m_mesh(copy), m_random(other.m_random) {}

    void Apply(int nEdits) {
        for (int i = 0; i < nEdits; ++i) {
            const std::size_t choice = Below(20);
            // Of 20 draws, 2 add a vertex, 10 a triangle, 4 remove one, 1 reverses one, 1 removes
            // a vertex and 2 move one. Too few points or no triangles turn a draw into an
            // addition, which also keeps Pick from an empty map.
            if (choice < 2 || oracle.points.size() < 6) {
                AddVertex();
            } else if (choice < 12 || oracle.triangles.empty()) {
                AddTriangle();
            } else if (choice < 16) {
                const std::int64_t triangle = Pick(oracle.triangles);
                EXPECT_TRUE(m_mesh.RemoveTriangle(triangle));
                oracle.RemoveTriangle(triangle);
            } else if (choice < 17) {
                const std::int64_t triangle = Pick(oracle.triangles);
                EXPECT_TRUE(m_mesh.ReverseTriangle(triangle));
                // The vertex is drawn for 17 and above and stays in scope for the last branch. A
                // 17 that hits a vertex in use therefore moves it instead of removing it.
                std::ranges::reverse(oracle.triangles[triangle]);
            } else if (const std::int64_t vertex = Pick(oracle.points); choice < 18 && !oracle.IsUsed(vertex)) {
                EXPECT_TRUE(m_mesh.RemoveVertex(vertex));
                oracle.points.erase(vertex);
            } else {
                oracle.points[vertex] = NewPoint();
                EXPECT_TRUE(m_mesh.SetPoint(oracle.points[vertex].data(), m_mesh.Ring(vertex).back()));
            }
        }
    }

    MeshOracle oracle;

private:
    // Needs n above zero.
    std::size_t Below(std::size_t n) { return m_random() % n; }
    MeshPoint NewPoint() {
        // Steps of 0.01 from -10 to 9.99. The braces below evaluate the three draws from left to
        // right, so a seed gives the same point with each compiler.
        const auto coordinate = [&] { return static_cast<float>(Below(2000)) / 100 - 10; };
        return {coordinate(), coordinate(), coordinate()};
    }
    template <class Map>
    std::int64_t Pick(const Map& map) {
        return std::next(map.begin(), static_cast<std::ptrdiff_t>(Below(map.size())))->first;
    }

    std::int64_t AddVertex() {
        const MeshPoint point = NewPoint();
        const std::int64_t vertex = m_mesh.Vertex(point);
        // An index that is still live in the oracle must not be handed out again.
        EXPECT_TRUE(oracle.points.emplace(vertex, point).second);
        return vertex;
    }

    void AddTriangle() {
        MeshCorners corners = {Pick(oracle.points), Pick(oracle.points), Pick(oracle.points)};
        // Four times in five the triangle is attached to a side of another one.
        if (!oracle.triangles.empty() && Below(5) > 0) {
            const MeshCorners& other = oracle.triangles[Pick(oracle.triangles)];
            const std::size_t side = Below(3);
            // Runs along the shared side backwards, which gives both triangles the same
            // orientation: side 0 of {4, 7, 9} leads to {7, 4, x}. One time in four x is an
            // existing vertex, which can close fans or add a third triangle to an edge. The
            // reference stays valid because AddVertex changes only the points.
            corners = {other[(side + 1) % 3], other[side], Below(4) > 0 ? AddVertex() : corners[2]};
        }
        if (m_mesh.Inside().IsEnableCreateDegenerateTriangle()) {
            // One time in five a corner takes the index of the next: {7, 4, 12} with k = 2 becomes
            // {7, 4, 7}. A repeat can make all three equal. A vertex just added may end up unused,
            // on both sides alike.
            while (Below(5) == 0) {
                const std::size_t k = Below(3);
                corners[k] = corners[(k + 1) % 3];
            }
        } else if (corners[0] == corners[1] || corners[1] == corners[2] || corners[2] == corners[0]) {
            return;
        }
        EXPECT_TRUE(oracle.triangles.emplace(m_mesh.Triangle(corners), corners).second);
    }

    TestMesh& m_mesh;
    std::mt19937 m_random;
};

}  // namespace ozn::test
