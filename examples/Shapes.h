// Geometry for the tour: what a modeller, a tessellator and a scanner would hand to the library.
#pragma once

#include <ozn/ozn.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace shapes {

using namespace ozn;

/// A cube of side 1. Corner i lies at (i & 1, i >> 1 & 1, i >> 2); faces run anticlockwise, seen from outside.
inline constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
// Clamped knots for order 2 with two control points: a straight run with its parameter from 0 to
// 1. Edges use them once, patches in both directions.
inline constexpr double kLinearKnots[] = {0, 0, 1, 1};

// The bits of the corner number are its coordinates: 5 is binary 101, so it lies at (1, 0, 1).
inline _qh_vec Corner(int i) { return {double(i & 1), double(i >> 1 & 1), double(i >> 2)}; }

// Four numbers for each corner: x, y, z and a weight of 1, which leaves the coordinates as they
// are.
inline std::vector<double> ControlPoints(std::initializer_list<int> corners) {
    std::vector<double> points;
    for (const int i : corners) points.insert(points.end(), {Corner(i).x, Corner(i).y, Corner(i).z, 1});
    return points;
}

/// The cube as a B-rep solid: a shell of six faces, in which neighbours share their edges and vertices.
class SolidCube {
public:
    // The builder lives for this call only. Its tables let the six faces find each other's edges
    // and vertices, and a second call shares nothing with the first cube.
    static void AddTo(const OzmCompRepPtr& rep) {
        SolidCube cube(rep->GetObjectFamily());
        const auto volume = cube.Create<OzmBrepVolume>();
        const auto shell = cube.Create<OzmBrepShell>();
        volume->SetSolidFlag(OZM_TERNARY_TRUE);
        volume->AddShell(shell);
        shell->SetOuter(true);
        shell->SetShellOpenCloseFlag(OZM_SHELL_CLOSED);
        for (const auto& corners : kFaces) {
            const auto use = cube.Create<OzmBrepTFace>();
            use->SetDirection(OZM_DIRECTION_FORWARD);
            shell->AddTFace(use);
            // The same use now hangs on both the shell and the face, which is what ties the two
            // together.
            cube.Face(corners)->AddTFace(use);
        }
        rep->AddChildElement(volume);
    }

private:
    explicit SolidCube(OzmObjectFamily* family) : m_family(family) {}

    template <class T>
    OzmSmartPtr<T> Create() const {
        return OzaCreateObject<T>(m_family);
    }

    OzmBrepFacePtr Face(const int (&corners)[4]) {
        const auto face = Create<OzmBrepFace>();
        const auto loop = Create<OzmBrepLoop>();
        loop->SetLoopType(OZM_LOOP_OUTER);
        face->SetOuterLoop(loop);
        for (int i = 0; i < 4; ++i) {
            // The remainder closes the loop: after the fourth corner comes the first.
            const int from = corners[i], to = corners[(i + 1) % 4];
            const auto use = Create<OzmBrepTEdge>();
            // Edges are stored from the lower corner to the higher, so a loop that runs downwards
            // uses them in reverse. The bottom face passes 2 to 3 forward; its neighbour {2, 6, 7,
            // 3} closes with 3 to 2, in reverse on the same edge.
            use->SetDirection(from < to ? OZM_DIRECTION_FORWARD : OZM_DIRECTION_REVERSE);
            loop->AddTEdge(use);
            Edge((std::min)(from, to), (std::max)(from, to))->AddTEdge(use);
        }

        OzmAutoNfSurfPtr patch;
        // The patch wants rows, not a walk around the loop: corners 0 and 3 form one side, 1 and 2
        // the opposite one. In loop order the patch would be twisted across its diagonals.
        const auto points = ControlPoints({corners[0], corners[3], corners[1], corners[2]});
        nfStNURB(2, 2, 2, 2, points.data(), kLinearKnots, kLinearKnots, &patch);
        const auto surface = Create<OzmBrepSurface>();
        surface->SetGeometry(patch);
        const auto carrier = Create<OzmBrepTSurface>();
        carrier->SetSurface(surface);
        carrier->AddFace(face);
        return face;
    }

    // Expects start < end, as Face passes them; otherwise one edge would be stored under two keys.
    // The first request creates the edge, the second face gets the same object.
    OzmBrepEdgePtr Edge(int start, int end) {
        // Indexing adds an empty pointer for a new key. The reference stays valid while the edge
        // is built, since a map does not move its entries.
        OzmBrepEdgePtr& edge = m_edges[{start, end}];
        if (edge) return edge;

        OzmAutoNwCurvPtr line;
        nwAlcNbs2(2, 2, 3, 0, &line);
        nwSetDbl(line, ControlPoints({start, end}).data(), kLinearKnots);
        const auto curve = Create<OzmBrepCurve>();
        curve->SetGeometry(line);
        edge = Create<OzmBrepEdge>();
        edge->SetCurve(curve);
        edge->SetStartVertex(Vertex(start));
        edge->SetEndVertex(Vertex(end));
        return edge;
    }

    // Shared like the edges: the three edges that meet at a corner all receive the same vertex.
    OzmBrepVertexPtr Vertex(int corner) {
        OzmBrepVertexPtr& vertex = m_vertices[corner];
        if (vertex) return vertex;

        const auto point = Create<OzmBrepPoint>();
        point->SetCoordinate(ECoord3(ControlPoints({corner}).data()));
        vertex = Create<OzmBrepVertex>();
        vertex->SetPoint(point);
        return vertex;
    }

    OzmObjectFamily* m_family;
    OzmBrepVertexPtr m_vertices[8];
    std::map<std::pair<int, int>, OzmBrepEdgePtr> m_edges;
};

/// The cube as twelve triangles.
inline bool FillWithCube(OzmTriangleSet* mesh) {
    OzmTgMultiTriangleCreator creator;
    // Points go in by corner number, so the entries of kFaces serve directly as point indices
    // below.
    for (int i = 0; i < 8; ++i) creator.AddPoint(float(Corner(i).x), float(Corner(i).y), float(Corner(i).z), nullptr);
    for (const auto& corners : kFaces) {
        // Both triangles keep the direction of the face, split along its diagonal: {0, 2, 3, 1}
        // becomes (0, 2, 3) and (0, 3, 1).
        creator.AddTriangle(corners[0], corners[1], corners[2], nullptr);
        creator.AddTriangle(corners[0], corners[2], corners[3], nullptr);
    }
    return creator.Create(mesh, nullptr, nullptr);
}

/// A scan of the cube's top: 100 x 100 points. A cloud pulls its points from a reader, a run at a time.
class Scanner : public OzmTgPointReader {
public:
    bool IsUseNormal() const override { return false; }
    bool IsUseColor() const override { return false; }
    std::int64_t GetPointNum() const override { return kSide * kSide; }

    // `count` comes in as the room in the buffer and goes out as the number of points written,
    // three floats for each. Runs of 3,000 yield 3,000 three times and then 1,000, with `end` set
    // on that last run.
    bool ReadPoint(std::uint32_t* count, float* points, float*, std::uint8_t*, std::uint64_t*, bool* end) override {
        *count = (std::min)(*count, kSide * kSide - m_next);
        for (std::uint32_t i = 0; i < *count; ++i, ++m_next) {
            *points++ = float(m_next % kSide) / kSide;
            *points++ = float(m_next / kSide) / kSide;
            *points++ = 1;
        }
        *end = m_next == kSide * kSide;
        // Reaching the end is no failure: it is told by `end`, and a further call would yield 0
        // points.
        return true;
    }

private:
    static constexpr std::uint32_t kSide = 100;
    // Never goes back to 0, so one scanner delivers its points once. It also fixes the position:
    // point 250 lies at x = 0.5, y = 0.02.
    std::uint32_t m_next = 0;
};

}  // namespace shapes
