// The owners that the end of a session reads, held against the reference counts of a model's objects.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn_model/session/OzmCountingOwners.h"
#include "support/FullModel.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

/// The counted references to each object of the session's documents that are known: those of the owners that the end
/// of a session reads, of the relations that hold it, of the model (its components and the trees it has placed), and
/// of the caller (the model, the further roots, and `objects` itself).
std::map<const OzmObject*, int> KnownHolds(const TestModel& model, const std::vector<OzmObjectPtr>& roots,
                                           const std::vector<OzmObjectPtr>& objects) {
    std::map<const OzmObject*, int> holds;
    ++holds[model.Model().Get()];
    for (const OzmObjectPtr& root : roots) ++holds[root.Get()];
    for (const OzmObjectPtr& object : objects) {
        int& known = holds[object.Get()];
        ++known;
        OzmForEachCountingOwner(object.Get(), [&known](OzmObject*) { ++known; });
        if (object.DynamicCast<OzmComponent>()) ++known;
        if (const OzmOccTreePtr tree = object.DynamicCast<OzmOccTree>(); tree && model->GetModelTopOccInstFor(tree))
            ++known;
        const auto* element = dynamic_cast<const OzmElement*>(object.Get());
        if (!element) continue;
        // Each relation once, from its master's side.
        for (auto it = element->GetGruhMasterWholeListBegin(); it.GetCurrentRelation(); ++it) {
            const OzmGenericRUHListRelation& relation = *it.GetCurrentRelation();
            if (relation.IsIncRefForMasterElement()) ++known;
            if (relation.IsIncRefForSlaveElement()) ++holds[relation.GetSlaveElement().Get()];
        }
    }
    return holds;
}

// Every counted reference to an object of a model comes from a link that the end of a session reads, or from the model
// or the caller. A link that the owners leave out would make what it holds look held from outside, and a ring through
// it would outlive the session.
TEST(CountingOwners, AccountForEveryReferenceThatTheModelsObjectsHold) {
    FullModel full;
    const TestModel& model = full.Model();
    // Links that the full model has no call for: instances derived from those of a placed tree, and an assembly placed
    // in the assembly of the graph.
    {
        // A read of the placement below the placed tree's own makes the derived instance.
        const OzmOccTreePtr tree = AddTree(model, {AddTree(model, {AddTree(model)})});
        ASSERT_TRUE(InstanceAt(tree, {0, 0}));
        const OzmAssemblyPtr top = full.Roots().at(0).DynamicCast<OzmAssembly>();
        ASSERT_TRUE(top);
        const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
        top->AddChildAsmInst(instance);
        AddAssembly(model)->AddParentAsmInst(instance);
    }

    const std::vector<OzmObjectPtr> objects = ObjectsOf(model, full.Roots());
    const std::map<const OzmObject*, int> holds = KnownHolds(model, full.Roots(), objects);
    // The full model holds an object of every class that can be made, as its own test checks, so that the links of
    // each class are looked at.
    for (const OzmObjectPtr& object : objects) {
        EXPECT_EQ(object->GetObjectHeader()->GetRefCount(), holds.at(object.Get()))
            << "an object of " << object->GetOzmRuntimeClass()->GetClassName();
    }
}

}  // namespace
}  // namespace ozn::test
