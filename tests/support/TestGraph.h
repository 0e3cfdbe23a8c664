#pragma once

#include "ozn/assembly/OzmAsmInst.h"
#include "ozn/assembly/OzmAssembly.h"
#include "ozn/assembly/OzmBody.h"
#include "support/TestTrees.h"

namespace ozn::test {

/// Lets the occurrence side pair with the assembly graph.
class PermissivePlugin : public OzmObjectPlugin {
public:
    bool OnCanLinkToGenericRUHList(const OzmElementPtr&, const OzmElementPtr&) override { return true; }
};

/// Lets the occurrence side pair with the assembly graph, and leaves every other link as the default has it.
class GraphPairingPlugin : public OzmObjectPlugin {
public:
    bool OnCanLinkToGenericRUHList(const OzmElementPtr& master, const OzmElementPtr& slave) override {
        return slave.DynamicCast<OzmAssembly>() || slave.DynamicCast<OzmAsmInst>() || slave.DynamicCast<OzmBody>() ||
               OzmObjectPlugin::OnCanLinkToGenericRUHList(master, slave);
    }
};

/// Makes a session ready for the assembly graph, with the default plug-in for all else.
inline void AllowGraph(const TestModel& model) {
    for (OzmRuntimeClass* record : {&classOzmAsmInst, &classOzmAssembly, &classOzmBody})
        model.Family()->GetRuntimeClassTable()->AddRuntimeClass(record);
    const OzuRefCountPtr<OzmObjectPlugin> plugin = new GraphPairingPlugin;
    for (OzmRuntimeClass* record : {&classOzmOccurrence, &classOzmOccInst, &classOzmCompRep, &classOzmOccTree})
        model.Family()->AddObjectPlugin(record, plugin.Get());
}

/// A session that is ready for the assembly graph.
inline TestModel GraphModel(OzmObjectPlugin* plugin = new PermissivePlugin) {
    TestModel model{&classOzmAsmInst, &classOzmAssembly, &classOzmBody};
    model.Family()->SetDefaultObjectPlugin(plugin);
    return model;
}

/// Both are paired with the tree of a new component.
inline OzmAssemblyPtr AddAssembly(const TestModel& model) {
    OzmAssemblyPtr assembly = model.Create<OzmAssembly>();
    assembly->SetPairOccurrence(AddTree(model)->GetRootOccurrence());
    return assembly;
}

inline OzmBodyPtr AddBody(const TestModel& model) {
    OzmBodyPtr body = model.Create<OzmBody>();
    const OzmOccurrencePtr root = AddTree(model)->GetRootOccurrence();
    body->SetPairCompRep(root->GetRepresentation());
    body->SetPairOccurrence(root);
    return body;
}

inline OzmAsmInstPtr PlaceBody(const TestModel& model, const OzmAssemblyPtr& parent, const OzmBodyPtr& body) {
    OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
    parent->AddChildAsmInst(instance);
    body->AddAsmInst(instance);
    return instance;
}

}  // namespace ozn::test
