/*
 * Writes occurrence trees, occurrences and instances into a model dump, and makes random edits
 * that create, delete, clone, attach, place, build and change them. An edit first picks its
 * subjects, often through one of the filters, then changes the model, and it returns false when no
 * suitable subject turned up or the change was held back. PlaceTree is what makes trees contain
 * one another, and Reaches guards it against cycles, on which the recursion in Reaches itself
 * depends. ReferThroughOccurrence leaves references in a tree, which CloneTree later reads to
 * decide whether a copy can be made.
 */
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "support/ModelDump.h"
#include "support/RandomEdits.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

OZN_DESCRIBE(OzmOccTree, tree) { out.Link("attached by", tree.GetModelSession()->GetModelTopOccInstFor(&tree)); }

OZN_DESCRIBE(OzmOccurrence, occurrence) {
    // The root question is put only to an occurrence that has an owner scope; one without a scope
    // reads as no root.
    out.Field("configured", occurrence.IsConfigured(), "root",
              occurrence.GetOwnerOccTreeScope() && occurrence.IsRoot());
    out.Link("parent", occurrence.GetParentOccInst());
    out.Links("child", occurrence.GetChildOccInstListWithoutBuildForNoxInternalUse());
    out.Link("base", occurrence.GetBaseOccurrence());
    out.Links("derived", occurrence.GetCurrentDerivedOccurrences());
    out.Link("representation", occurrence.GetRepresentation());
}

OZN_DESCRIBE(OzmOccInst, instance) {
    out.Field("configured", instance.IsConfigured());
    out.Link("parent", instance.GetParentOccurrence());
    out.Link("child", instance.GetChildOccurrence());
    out.Link("base", instance.GetBaseOccInst());
}

// The model's own component keeps its one tree, since undo does not restore which tree is current; and only attaching
// gives that tree's root children.
bool IsOrdinaryTree(OzmOccTree& tree) { return tree.GetOwnerComponent()->GetComponentID() > 0; }
// Turns away just the root of a tree whose component ID is not above 0. A root under component 3
// passes, a root under component 0 does not, and a child in that same tree passes.
bool IsNotModelRoot(OzmOccurrence& o) {
    return o.GetOwnerOccTree() && (!o.IsRoot() || IsOrdinaryTree(*o.GetOwnerOccTree()));
}
bool IsPlaced(OzmOccurrence& occurrence) { return !occurrence.GetParentOccInst().IsNull(); }

// True if the tree turns up in the occurrence itself, its chain of bases or anything below these.
// If A already places B, the walk from A's root finds B, so PlaceTree will not put A under an
// occurrence of B. Nothing marks visited occurrences, so the walk ends only while placements stay
// free of cycles.
bool Reaches(const OzmOccurrence& occurrence, const OzmOccTreePtr& tree) {
    if (occurrence.GetOwnerOccTree() == tree) return true;
    if (!occurrence.IsOriginal() && Reaches(*occurrence.GetBaseOccurrence(), tree)) return true;
    for (const OzmOccInstPtr& child : occurrence.GetChildOccInstListWithoutBuildForNoxInternalUse()) {
        if (Reaches(*child->GetChildOccurrence(), tree)) return true;
    }
    return false;
}

OzmCompRepPtr PickOrdinaryRep(RandomEdits& edits) {
    return edits.Pick<OzmCompRep>([](OzmCompRep& rep) { return rep.GetOwnerComponent()->GetComponentID() > 0; });
}

OZN_RANDOM_EDIT(CreateTree, 7) {
    const OzmCompRepPtr rep = PickOrdinaryRep(edits);
    // One tree in five is made without a representation; rep is still picked then, since it
    // supplies the component.
    if (rep) rep->GetOwnerComponent()->CreateOccTree(edits.OneIn(5) ? nullptr : rep);
    return !rep.IsNull();
}

OZN_RANDOM_EDIT(DeleteTree, 1) {
    const OzmOccTreePtr tree = edits.Pick<OzmOccTree>(IsOrdinaryTree);
    if (tree) tree->DeleteElement();
    return !tree.IsNull();
}

OZN_RANDOM_EDIT(CloneTree, 2) {
    const OzmOccTreePtr tree = edits.Pick<OzmOccTree>();
    const OzmCompRepPtr rep = PickOrdinaryRep(edits);
    if (!tree || !rep) return false;
    for (const OzmImportedElementBasePtr& reference : tree->GetImportedElementBaseList()) {
        const OzmOccurrencePtr occurrence = reference->GetSpecifyingOccurrence();
        const OzmElementAliasPtr alias = reference->GetReferredElementAlias();
        // The copy would be refused, since its occurrence shows another representation.
        if (occurrence && alias &&
            alias->GetElementOwner() != (occurrence->IsRoot() ? rep : occurrence->GetUsedRepresentation()))
            return false;
    }
    return !tree->CreateCloneIntoComponent(rep->GetOwnerComponent(), rep, nullptr).IsNull();
}

OZN_RANDOM_EDIT(AttachOrDetachTree, 3) {
    const OzmOccTreePtr tree = edits.Pick<OzmOccTree>(IsOrdinaryTree);
    if (!tree) return false;
    const TestModel& model = edits.Model();
    model->GetModelTopOccInstFor(tree) ? model->DetachOccTree(tree) : model->AttachOccTree(tree);
    return true;
}

OZN_RANDOM_EDIT(PlaceTree, 12) {
    const OzmOccurrencePtr parent = edits.Pick<OzmOccurrence>(IsNotModelRoot);
    const OzmOccTreePtr tree = edits.Pick<OzmOccTree>(IsOrdinaryTree);
    if (!parent || !tree || tree == parent->GetOwnerOccTree()) return false;
    // A root that this makes has no children, so it is always followed by the placement.
    return !Reaches(*tree->GetRootOccurrence(), parent->GetOwnerOccTree()) &&
           parent->AddChildOccurrenceFromOccTree(tree);
}

OZN_RANDOM_EDIT(BuildOccurrences, 6) {
    const OzmOccurrencePtr occurrence = edits.Pick<OzmOccurrence>(IsPlaced);
    if (!occurrence) return false;
    // Both lists are fetched for the building that the getters do, and their results are dropped.
    occurrence->GetChildOccInstList();
    if (edits.OneIn(2)) occurrence->GetDerivedOccurrenceList();
    return true;
}

OZN_RANDOM_EDIT(EditInstance, 6) {
    const OzmOccurrencePtr child = edits.Pick<OzmOccurrence>(IsPlaced);
    if (!child) return false;
    const OzmOccInstPtr instance = child->GetParentOccInst();
    // Draws 4 and 5 both reach the default, so a new transformation comes up twice as often as any
    // other change.
    switch (edits.Below(6)) {
        case 0:
            instance->Prune();
            break;
        case 1:
            instance->Unconfigure();
            break;
        case 2:
            instance->CancelProperty("Key" + std::to_string(edits.Below(4)));
            break;
        case 3:
            child->SetRepresentation(edits.Pick<OzmCompRep>());
            break;
        default:
            instance->SetTransformationProperty("$Xform", edits.Matrix().data());
    }
    return true;
}

OZN_RANDOM_EDIT(ReferThroughOccurrence, 4) {
    // Each condition backs a later step: the tree receives the reference, and the representation
    // has to be loaded and owned to get the new attribute.
    const OzmOccurrencePtr occurrence = edits.Pick<OzmOccurrence>([](OzmOccurrence& o) {
        const OzmCompRepPtr rep = o.GetUsedRepresentation();
        return o.GetOwnerOccTree() && rep && rep->GetOwnerComponent() && rep->IsLoaded();
    });
    if (!occurrence) return false;
    const OzmElementAliasPtr alias = occurrence->GetUsedRepresentation()->CreateAttribute()->PrepareElementAlias();
    return !occurrence->GetOwnerOccTree()->CreateElementReference(occurrence, alias).IsNull();
}

}  // namespace
}  // namespace ozn::test
