#pragma once

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "support/SampleNurbs.h"

namespace ozn::test {

/// Builds a closed prism of n sides: n + 2 faces on as many surfaces, 3n edges and 2n vertices. Each edge is used
/// twice, in opposite directions. The points are true; the curves and surfaces are samples, all different.
class PrismBuilder {
public:
    /// With a representation, the volume joins it first and grows inside it.
    static OzmBrepVolumePtr Build(OzmObjectFamily* family, int sides, const OzmCompRepPtr& rep = nullptr) {
        return PrismBuilder(family, sides).Run(rep);
    }

private:
    using Boundary = std::vector<std::pair<int, OzmDirection>>;

    PrismBuilder(OzmObjectFamily* family, int sides) : m_family(family), m_sides(sides) {}

    template <class T>
    OzmSmartPtr<T> Create() const {
        return OzaCreateObject<T>(m_family);
    }

    OzmBrepVolumePtr Run(const OzmCompRepPtr& rep) {
        OzmBrepVolumePtr volume = Create<OzmBrepVolume>();
        volume->SetSolidFlag(OZM_TERNARY_TRUE);
        if (rep) rep->AddChildElement(volume);
        m_shell = Create<OzmBrepShell>();
        m_shell->SetOuter(true);
        m_shell->SetShellOpenCloseFlag(OZM_SHELL_CLOSED);
        volume->AddShell(m_shell);

        // Vertex and edge i are at the bottom, n + i above them; edge 2n + i is upright.
        const int n = m_sides;
        for (int i = 0; i < 2 * n; ++i) AddVertex(2 * std::numbers::pi * (i % n) / n, i / n);
        for (int i = 0; i < 2 * n; ++i) AddEdge(i, i / n * n + (i + 1) % n);
        for (int i = 0; i < n; ++i) AddEdge(i, n + i);

        Boundary bottom, top;
        for (int i = 0; i < n; ++i) {
            AddFace({{i, OZM_DIRECTION_FORWARD},
                     {2 * n + (i + 1) % n, OZM_DIRECTION_FORWARD},
                     {n + i, OZM_DIRECTION_REVERSE},
                     {2 * n + i, OZM_DIRECTION_REVERSE}});
            bottom.emplace_back(n - 1 - i, OZM_DIRECTION_REVERSE);
            top.emplace_back(n + i, OZM_DIRECTION_FORWARD);
        }
        AddFace(bottom);
        AddFace(top);
        return volume;
    }

    void AddVertex(double angle, double z) {
        const auto point = Create<OzmBrepPoint>();
        point->SetCoordinate({std::cos(angle), std::sin(angle), z});
        m_vertices.emplace_back(Create<OzmBrepVertex>())->SetPoint(point);
    }

    void AddEdge(int start, int end) {
        const auto curve = Create<OzmBrepCurve>();
        curve->SetGeometry(SampleCurve(++m_samples));
        const OzmBrepEdgePtr& edge = m_edges.emplace_back(Create<OzmBrepEdge>());
        edge->SetStartVertex(m_vertices[start]);
        edge->SetEndVertex(m_vertices[end]);
        edge->SetCurve(curve);
    }

    void AddFace(const Boundary& boundary) {
        const auto tface = Create<OzmBrepTFace>();
        tface->SetDirection(OZM_DIRECTION_FORWARD);
        m_shell->AddTFace(tface);
        const auto face = Create<OzmBrepFace>();
        face->AddTFace(tface);

        const auto loop = Create<OzmBrepLoop>();
        loop->SetLoopType(OZM_LOOP_OUTER);
        face->SetOuterLoop(loop);
        for (const auto& [edge, direction] : boundary) {
            const auto uv = Create<OzmBrepUVGeom>();
            uv->Set2DGeometry(SampleCurve(++m_samples, 2));
            const auto tedge = Create<OzmBrepTEdge>();
            tedge->SetDirection(direction);
            tedge->SetUVGeom(uv);
            loop->AddTEdge(tedge);
            m_edges[edge]->AddTEdge(tedge);
        }

        const auto surface = Create<OzmBrepSurface>();
        surface->SetGeometry(SampleSurface(++m_samples));
        const auto tsurface = Create<OzmBrepTSurface>();
        tsurface->SetSurface(surface);
        tsurface->AddFace(face);
    }

    OzmObjectFamily* m_family;
    int m_sides;
    int m_samples = 0;
    OzmBrepShellPtr m_shell;
    std::vector<OzmBrepVertexPtr> m_vertices;
    std::vector<OzmBrepEdgePtr> m_edges;
};

/// A solid in no representation.
inline OzmBrepVolumePtr MakePrism(OzmObjectFamily* family, int sides) { return PrismBuilder::Build(family, sides); }

/// Gives the representation a solid of 6 faces, 12 edges and 8 vertices.
inline OzmBrepVolumePtr AddCube(const OzmCompRepPtr& rep) {
    OzmBrepVolumePtr volume = MakePrism(rep->GetObjectFamily(), 4);
    rep->AddChildElement(volume);
    return volume;
}

}  // namespace ozn::test
