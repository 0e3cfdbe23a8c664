/*
 * Writes components, their representations and the contents of those into a model dump, and makes
 * random edits to the same objects. The describers follow the ownership: a component's scope links
 * to its representations and trees, and a representation's scope to its children, B-rep elements
 * and attached files. The edits pick a random object that passes a filter, change it through the
 * library and return false when there was no candidate. Loading state matters throughout, since
 * one edit toggles it while others need a loaded representation.
 */
#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "support/ArchiveBytes.h"
#include "support/ModelDump.h"
#include "support/RandomEdits.h"
#include "support/ScopeFiles.h"
#include "support/TestAssembly.h"

namespace ozn::test {
namespace {

OZN_DESCRIBE(OzmComponent, component) { out.Field("type", component.GetType(), "id", component.GetComponentID()); }

OZN_DESCRIBE(OzmComponentScope, scope) {
    const OzmComponentPtr component = scope.GetOwnerComponent();
    // A scope without an owner component has no lists to show, so it adds nothing.
    if (!component) return;
    out.Links("representation", component->GetCompRepList());
    out.Links("tree", component->GetOccTreeList());
}

OZN_DESCRIBE(OzmCompRep, rep) {
    out.Field("type", rep.GetCompRepType());
    // Whether a representation is loaded is a state of the running model, so the stored-only form
    // of the dump leaves it out.
    if (!out.IsStoredOnly()) out.Field("loaded", rep.IsLoaded());
    out.Link("equality", rep.GetCompRepEquality());
    out.Links("user", rep.GetUsingOccurrenceList());
}

OZN_DESCRIBE(OzmCompRepScope, scope) {
    // Only the child list needs the owner representation. The B-rep lists and the files come from
    // the scope itself and are written even when it has no owner.
    if (const OzmCompRepPtr rep = scope.GetOwnerCompRep()) out.Links("child", rep->GetChildElementList());
    const OzmCompRepBackNet& net = *scope.GetBackNet();
    out.LinksInModel("volume", net.GetBrepVolumeList());
    out.LinksInModel("shell", net.GetBrepShellList());
    out.LinksInModel("face", net.GetBrepFaceList());
    out.LinksInModel("tsurface", net.GetBrepTSurfaceList());
    out.LinksInModel("loop", net.GetBrepLoopList());
    out.LinksInModel("edge", net.GetBrepEdgeList());
    out.LinksInModel("vertex", net.GetBrepVertexList());
    std::vector<OzuString> ids;
    scope.GetAttachedFileMap().CollectAllAttachedFileId(&ids);
    for (const OzuString& id : ids) {
        OzuMemFile file;
        // The content goes into the dump along with the ID, so that replacing a file under the
        // same ID shows as a difference. The string is built from a range and therefore keeps zero
        // bytes.
        scope.GetAttachedFileMap().GetAttachedFile(id)->CopyTo(&file);
        const ByteVector bytes = BytesOf(file);
        out.Field("file", id.GetUTF8String(), std::string(bytes.begin(), bytes.end()));
    }
}

OZN_DESCRIBE(OzmCompRepEquality, equality) { out.Links("member", equality.GetCompRepList()); }

bool IsOrdinary(OzmComponent& component) { return component.GetComponentID() > 0; }

// Returns null when no representation is loaded, which the caller has to check.
OzmCompRepPtr PickLoadedRep(RandomEdits& edits) {
    return edits.Pick<OzmCompRep>([](OzmCompRep& rep) { return rep.IsLoaded(); });
}

OZN_RANDOM_EDIT(CreateComponent, 6) {
    // One time in eight this makes an attribute at the model level instead of a component.
    if (edits.OneIn(8)) return !edits.Model()->GetAttributeOwner()->CreateAttribute().IsNull();
    const OzmComponentPtr component = edits.Model()->CreateComponent(OzmComponentType{1 + edits.Below(3)});
    // About a quarter of the new components stay without a representation, so that other edits
    // also meet empty ones.
    if (!edits.OneIn(4)) AddRep(edits.Model(), component);
    return true;
}

OZN_RANDOM_EDIT(DeleteComponent, 1) {
    const OzmComponentPtr component = edits.Pick<OzmComponent>(IsOrdinary);
    if (component) component->DeleteElement();
    return !component.IsNull();
}

OZN_RANDOM_EDIT(AddRepresentation, 5) {
    const OzmComponentPtr component = edits.Pick<OzmComponent>();
    if (!component) return false;
    // Sometimes a representation that the component already lists is added again, to exercise the
    // duplicate case.
    if (const OzmCompRepPtr listed = component->GetFirstCompRep(); listed && edits.OneIn(4)) {
        component->AddRepresentation(listed);
    } else {
        AddRep(edits.Model(), component)->SetCompRepTypeName(edits.OneIn(2) ? "brep" : "PolygonRep");
    }
    return true;
}

OZN_RANDOM_EDIT(DeleteRepresentation, 1) {
    // Only representations that no occurrence uses are candidates, so neither clearing nor
    // deleting pulls one away from an occurrence.
    const OzmCompRepPtr rep = edits.Pick<OzmCompRep>([](OzmCompRep& r) { return r.GetUsingOccurrenceList().empty(); });
    if (rep) edits.OneIn(3) ? rep->ClearScope() : rep->DeleteElement();
    return !rep.IsNull();
}

OZN_RANDOM_EDIT(GroupRepresentations, 3) {
    const OzmCompRepPtr rep = edits.Pick<OzmCompRep>();
    if (!rep) return false;
    // The null argument asks for the number of equal representations without collecting them. A
    // grouped representation has its group dissolved one time in three; otherwise it goes on to
    // gain another member.
    if (rep->GetAllEqualCompRep(nullptr) != 0 && edits.OneIn(3)) {
        rep->CleanAllEqualCompRep();
        return true;
    }
    // A candidate must belong to the same component and have no group yet. When rep has no group,
    // it passes this filter too.
    const OzmCompRepPtr other = edits.Pick<OzmCompRep>(
        [&](OzmCompRep& r) { return r.GetOwnerComponent() == rep->GetOwnerComponent() && !r.GetCompRepEquality(); });
    if (other) other->AddEqualCompRep(rep);
    return !other.IsNull();
}

OZN_RANDOM_EDIT(AttachFile, 1) {
    const OzmCompRepPtr rep = PickLoadedRep(edits);
    if (!rep) return false;
    const std::string text = edits.UniqueText();
    BytesFile file(ByteVector(text.begin(), text.end()));
    // There are only two IDs, file0 and file1, while the text is new each time, so later edits
    // often add a file under an ID already taken.
    rep->ModifyAttachedFileMap().AddAttachedFile("file" + std::to_string(edits.Below(2)), &file);
    return true;
}

OZN_RANDOM_EDIT(TransformRepresentation, 1) {
    const OzmCompRepPtr rep = edits.Pick<OzmCompRep>();
    if (rep) rep->TransformCompRep(1e-9, edits.Matrix().data());
    return !rep.IsNull();
}

OZN_RANDOM_EDIT(DeleteChildElement, 1) {
    const OzmCompRepChildElementPtr child = edits.Pick<OzmCompRepChildElement>(
        [](OzmCompRepChildElement& c) { return !c.IsBrepElement() && c.GetOwnerCompRep(); });
    if (child) child->DeleteElement();
    return !child.IsNull();
}

OZN_RANDOM_EDIT(UnloadOrLoad, 3) {
    const OzmCompRepPtr rep = edits.Pick<OzmCompRep>();
    if (!rep) return false;
    ScopeFileFactory factory;
    // The current state decides the direction: picking the same representation twice unloads it
    // and then loads it again.
    rep->IsLoaded() ? rep->UnloadToTemporaryFile(&factory) : rep->LoadTemporaryFile();
    return true;
}

}  // namespace
}  // namespace ozn::test
