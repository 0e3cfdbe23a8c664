// Notes on the faces of a representation: creating them, reading them back, saving and loading the model.
#include <string>
#include <vector>

#include "Workloads.h"
#include "ozn/attribute/functions/OzaElementNote.h"
#include "ozn/model/brep/topology/OzmBrepFace.h"
#include "ozn/model/brep/topology/OzmBrepShell.h"
#include "ozn/model/brep/topology/OzmBrepTFace.h"
#include "support/Documents.h"
#include "support/TestAssembly.h"
#include "support/TestSolid.h"

namespace ozn::bench {
namespace {

// Notes are written, read back and sent through a save and load inside one timed loop; making the
// faces is not timed.
void NotesOnFaces(benchmark::State& state) {
    const test::TestModel model, loaded;
    const OzmCompRepPtr rep = test::AddRep(model);
    std::vector<OzmElementPtr> faces;
    while (std::ssize(faces) < state.range(0)) {
        for (const OzmBrepTFacePtr& tface : test::AddCube(rep)->GetShellList().front()->GetTFaceList()) {
            // Faces come a whole cube at a time, so this check cuts the last cube short and leaves
            // exactly the requested number in the list.
            if (std::ssize(faces) < state.range(0)) faces.push_back(tface->GetFace());
        }
    }
    TrimHeap();
    std::size_t found = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < faces.size(); ++i) {
            bool alreadySet = false;
            OzaSetElementProperty(faces[i], "LABEL", ("face " + std::to_string(i)).c_str(), &alreadySet, nullptr);
        }
        // Reading starts only after the last note is written, so each lookup runs with all the
        // notes in place.
        for (const OzmElementPtr& face : faces) {
            char label[OZM_ELEMENT_PROPERTY_BUFFER_SIZE];
            bool exists = false;
            OzaGetElementProperty(face, "LABEL", label, &exists);
            // The bool adds 0 or 1. With the single iteration that ThreeFreshRuns sets, the label
            // equals the number of faces when every note is found.
            found += exists;
        }
        test::LoadModel(loaded, test::SaveModel(model));
    }
    state.SetLabel(std::to_string(found));
}

BENCHMARK(NotesOnFaces)->Name("growth-notes-on-faces")->Arg(10000)->Arg(100000)->Apply(ThreeFreshRuns);

}  // namespace
}  // namespace ozn::bench
