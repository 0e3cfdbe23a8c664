/*
 * Supplies the brep tests with a model, sample topology and ways to write expectations as short
 * text or counts. BrepFixture installs a BackNetPlugin on the model's family, so elements that
 * join or leave a back net are noted in its trace, and Take hands over the notes and starts
 * afresh. A Disc is built free of any representation and enters the back net when a test adds one
 * of its elements to rep, after which CensusOf counts what is there.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ErrorLog.h"
#include "support/TestAssembly.h"
#include "support/TestSolid.h"

namespace ozn::test {

/// "Face" for an OzmBrepFace.
inline std::string KindOf(const OzmObject& object) {
    // Cuts off "OzmBrep" or else "Ozm", so the 7 and the 3 are the lengths of those prefixes.
    const std::string name = object.GetOzmRuntimeClass()->GetClassName();
    return name.substr(name.starts_with("OzmBrep") ? 7 : 3);
}

/// Words, with a space between them.
class Trace {
public:
    // The conditional binds as one operand of +=, so the first word gets no space in front.
    void Note(const std::string& word) { m_text += m_text.empty() ? word : ' ' + word; }
    std::string Take() { return std::exchange(m_text, {}); }

private:
    std::string m_text;
};

/// Notes "+Face" and "-Face" as elements join and leave a back net.
struct BackNetPlugin : OzmObjectPlugin, Trace {
// The kind is pasted into the method names and turned into text for the note. With override, a
// kind for which the plugin has no such method does not compile.
#define OZN_NOTE_KIND(Kind)                                                                                \
    void OnPostAttachBrep##Kind##ToCompRepBackNet(const OzmBrep##Kind##Ptr&) override { Note("+" #Kind); } \
    void OnPreDetachBrep##Kind##FromCompRepBackNet(const OzmBrep##Kind##Ptr&) override { Note("-" #Kind); }
    OZN_NOTE_KIND(Volume)
    OZN_NOTE_KIND(Shell)
    OZN_NOTE_KIND(Face)
    OZN_NOTE_KIND(TSurface)
    OZN_NOTE_KIND(Loop)
    OZN_NOTE_KIND(Edge)
    OZN_NOTE_KIND(Vertex)
#undef OZN_NOTE_KIND

    void OnFreeMeshData(void* data) override { Note(static_cast<const char*>(data)); }
};

/// The numbers of volumes, shells, faces, surfaces, loops, edges and vertices in the back net.
using Census = std::vector<std::uint64_t>;
// In the order of CensusOf: each of the 12 edges is counted once although two faces share it.
inline const Census kCube{1, 1, 6, 6, 6, 12, 8};
inline const Census kNothing(7, 0);

inline Census CensusOf(const OzmCompRepPtr& rep) {
    const OzmCompRepBackNet& net = *rep->GetBackNet();
    return {net.GetBrepVolumeList().size(),   net.GetBrepShellList().size(), net.GetBrepFaceList().size(),
            net.GetBrepTSurfaceList().size(), net.GetBrepLoopList().size(),  net.GetBrepEdgeList().size(),
            net.GetBrepVertexList().size()};
}

template <class List>
std::vector<int> IdsOf(const List& elements) {
    std::vector<int> ids;
    for (const auto& element : elements) ids.push_back(element->GetId());
    return ids;
}

/// One element of each kind, linked from the volume down to the point: a disc with one closed edge.
struct Disc {
    // Links from the top down. The loop type must be set before SetOuterLoop, which refuses a loop
    // that is not an outer one.
    explicit Disc(const TestModel& m)
        : volume(m.Create<OzmBrepVolume>()),
          shell(m.Create<OzmBrepShell>()),
          tface(m.Create<OzmBrepTFace>()),
          face(m.Create<OzmBrepFace>()),
          tsurface(m.Create<OzmBrepTSurface>()),
          loop(m.Create<OzmBrepLoop>()),
          tedge(m.Create<OzmBrepTEdge>()),
          edge(m.Create<OzmBrepEdge>()),
          vertex(m.Create<OzmBrepVertex>()) {
        volume->AddShell(shell);
        shell->AddTFace(tface);
        face->AddTFace(tface);
        tsurface->AddFace(face);
        tsurface->SetSurface(m.Create<OzmBrepSurface>());
        loop->SetLoopType(OZM_LOOP_OUTER);
        face->SetOuterLoop(loop);
        loop->AddTEdge(tedge);
        tedge->SetUVGeom(m.Create<OzmBrepUVGeom>());
        edge->AddTEdge(tedge);
        edge->SetCurve(m.Create<OzmBrepCurve>());
        edge->SetStartVertex(vertex);
        // Both ends use the same vertex, which closes the edge and gives the vertex two uses.
        edge->SetEndVertex(vertex);
        vertex->SetPoint(m.Create<OzmBrepPoint>());
    }

    // These handles keep the parts alive as long as the Disc exists, even parts that are no longer
    // linked to the volume.
    OzmBrepVolumePtr volume;
    OzmBrepShellPtr shell;
    OzmBrepTFacePtr tface;
    OzmBrepFacePtr face;
    OzmBrepTSurfacePtr tsurface;
    OzmBrepLoopPtr loop;
    OzmBrepTEdgePtr tedge;
    OzmBrepEdgePtr edge;
    OzmBrepVertexPtr vertex;
};

struct BrepFixture : testing::Test {
    BrepFixture() { model.Family()->SetDefaultObjectPlugin(plugin.Get()); }

    /// A new use of the face, at the end of the shell.
    OzmBrepTFacePtr Use(const OzmBrepFacePtr& face, const OzmBrepShellPtr& shell) const {
        OzmBrepTFacePtr tface = model.Create<OzmBrepTFace>();
        shell->AddTFace(tface);
        face->AddTFace(tface);
        return tface;
    }

    // Declared before the model, so it is destroyed after it and can still take notes while the
    // model is torn down.
    OzuRefCountPtr<BackNetPlugin> plugin = new BackNetPlugin;
    TestModel model;
    OzmCompRepPtr rep = AddRep(model);
};

}  // namespace ozn::test
