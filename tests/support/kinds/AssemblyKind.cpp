/*
 * Writes assemblies, bodies and their instances into a model dump, and edits the graph they form
 * at random. An edit draws elements that pass a predicate and returns false when none fits, so the
 * predicates carry the preconditions of the calls that follow. Nodes are first paired with an
 * occurrence or a representation, then placed under assemblies by instances, and later renamed,
 * moved, taken out, completed again, paired anew or deleted. The placing edits ask CanPlace before
 * they link anything, which keeps both the occurrence trees and the assembly graph free of cycles.
 */
#include "ozn/assembly/OzmAsmInst.h"
#include "ozn/assembly/OzmAssembly.h"
#include "ozn/assembly/OzmBody.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "support/ModelDump.h"
#include "support/RandomEdits.h"

namespace ozn::test {
namespace {

OZN_DESCRIBE(OzmAssembly, assembly) {
    std::string name;
    // The name is asked for only when there is a component to take it from; without one the dump
    // has no name line.
    if (assembly.GetAssemblyComponent() && assembly.GetAssemblyName(&name)) out.Field("name", name);
    out.Link("occurrence", assembly.GetPairOccurrence());
    out.Links("child", assembly.GetChildAsmInstList());
    out.Links("parent", assembly.GetParentAsmInstList());
}

OZN_DESCRIBE(OzmBody, body) {
    std::string name;
    const OzmCompRepPtr rep = body.GetPairCompRep();
    // Both the representation and its component must be there before the name is asked for.
    if (rep && rep->GetOwnerComponent() && body.GetBodyName(&name)) out.Field("name", name);
    // The paired tree shows among the relations; asking for its root would make one.
    out.Link("representation", rep);
    out.Links("instance", body.GetAsmInstList());
}

OZN_DESCRIBE(OzmAsmInst, instance) {
    std::string name;
    // An instance that is not yet complete may have no occurrence instance, and then shows no
    // name.
    if (instance.GetPairOccInst() && instance.GetAsmInstName(&name)) out.Field("name", name);
    out.Link("body", instance.GetBody());
    out.Link("parent", instance.GetParentAssembly());
    out.Link("child", instance.GetChildAssembly());
    out.Link("occurrence instance", instance.GetPairOccInst());
}

// ---- Edits ----

/// An occurrence that a graph node may stand for: of a live tree, and not the root of the model's own tree, which
/// only attaching fills.
bool IsUsable(const OzmOccurrencePtr& occurrence) {
    if (!occurrence || occurrence->IsDeletedObject()) return false;
    const OzmOccTreePtr tree = occurrence->GetOwnerOccTree();
    // The ID test applies to roots alone: an occurrence further down passes whatever the ID of its
    // tree's component.
    return tree && !tree->IsDeletedObject() &&
           (!occurrence->IsRoot() || tree->GetOwnerComponent()->GetComponentID() > 0);
}

/// The tree that placing the node under an assembly would instance; null when the node cannot be placed.
OzmOccTreePtr PlacedTree(const OzmOccurrencePtr& occurrence) {
    if (!IsUsable(occurrence)) return nullptr;
    // What gets instanced is the tree of the original occurrence, which need not be the tree that
    // this occurrence sits in. Both trees must be alive, hence the second test for deletion.
    const OzmOccTreePtr tree = occurrence->GetOriginalOccurrence()->GetOwnerOccTree();
    return tree && !tree->IsDeletedObject() ? tree : nullptr;
}

// Searches depth first for the tree: in the occurrence itself, in the base it derives from, then
// in its children. The base is included so that a child listed only there still counts. The child
// lists are read in the form that does not build them, so a child that is in no list yet is not
// visited here.
bool Reaches(OzmOccurrence& occurrence, const OzmOccTreePtr& tree) {
    if (occurrence.GetOwnerOccTree() == tree) return true;
    if (!occurrence.IsOriginal() && Reaches(*occurrence.GetBaseOccurrence(), tree)) return true;
    for (const OzmOccInstPtr& child : occurrence.GetChildOccInstListWithoutBuildForNoxInternalUse()) {
        if (Reaches(*child->GetChildOccurrence(), tree)) return true;
    }
    return false;
}

/// Whether an instance of `parent` may place what `child` stands for: both usable, and no cycle.
bool CanPlace(const OzmAssembly& parent, const OzmOccurrencePtr& child) {
    const OzmOccurrencePtr parentOccurrence = parent.GetPairOccurrence();
    const OzmOccTreePtr tree = PlacedTree(child);
    if (!tree || !IsUsable(parentOccurrence)) return false;
    const OzmOccTreePtr parentTree = parentOccurrence->GetOwnerOccTree();
    // If tree A already places tree B, placing A under B asks whether A's root reaches B; it does,
    // so the answer is no. The comparison in front settles a tree placed in itself without a walk.
    return tree != parentTree && !Reaches(*tree->GetRootOccurrence(), parentTree);
}

/// Whether `assembly` is `target` or places it, at any depth.
bool Contains(const OzmAssembly& assembly, const OzmAssembly& target) {
    // Nodes are compared by address. The walk keeps no record of where it has been, so it relies
    // on the graph having no cycle.
    if (&assembly == &target) return true;
    for (const OzmAsmInstPtr& instance : assembly.GetChildAsmInstList()) {
        // An instance of a body has no child assembly, so the walk ends there.
        if (const OzmAssemblyPtr child = instance->GetChildAssembly(); child && Contains(*child, target)) return true;
    }
    return false;
}

/// An assembly that places itself would be a cycle of the graph, also where the occurrences it stands for make none.
bool CanPlace(const OzmAssembly& parent, const OzmAssembly& child) {
    // The question is turned round: the child must not contain the parent. As an assembly contains
    // itself, this also refuses to place one under itself.
    return !Contains(child, parent) && CanPlace(parent, child.GetPairOccurrence());
}

// A body needs its representation as well as an occurrence whose original tree is alive.
bool IsPlaceable(const OzmBody& body) { return body.GetPairCompRep() && PlacedTree(body.GetPairOccurrence()); }

// Complete means linked at both ends: a parent above, and a body or a child assembly below.
// RemoveInstance depends on this to follow either link without a null check.
bool IsComplete(const OzmAsmInst& instance) {
    return instance.IsSetParentAssembly() && (instance.IsSetBody() || instance.IsSetChildAssembly());
}

// The list of roots must exist. Both edits that create nodes test for it before they make
// anything.
void Keep(RandomEdits& edits, const OzmObjectPtr& root) { edits.Roots()->push_back(root); }

OZN_RANDOM_EDIT(CreateAssembly, 4) {
    if (!edits.Roots()) return false;
    // Occurrences that already have an assembly are passed over, so that two assemblies do not
    // stand for the same one.
    const OzmOccurrencePtr occurrence = edits.Pick<OzmOccurrence>(
        [](OzmOccurrence& o) { return IsUsable(&o) && !OzaGetOzmAssemblyRelatedToOccurrence(&o); });
    if (!occurrence) return false;
    const OzmAssemblyPtr assembly = edits.Model().Create<OzmAssembly>();
    // The pairing comes before the name: an assembly gets its component through it, and RenameNode
    // too leaves alone an assembly that has none.
    assembly->SetPairOccurrence(occurrence);
    if (edits.OneIn(3)) assembly->SetAssemblyName(edits.UniqueText());
    Keep(edits, assembly);
    return true;
}

OZN_RANDOM_EDIT(CreateBody, 3) {
    if (!edits.Roots()) return false;
    // Takes a representation that no body stands for yet, under the same limit on the component's
    // ID that IsUsable sets for roots.
    const OzmCompRepPtr rep = edits.Pick<OzmCompRep>([](OzmCompRep& r) {
        return r.GetOwnerComponent() && r.GetOwnerComponent()->GetComponentID() > 0 &&
               !OzaGetOzmBodyRelatedToCompRep(&r);
    });
    if (!rep) return false;
    const OzmBodyPtr body = edits.Model().Create<OzmBody>();
    body->SetPairCompRep(rep);
    // The tree to be instanced is one of the representation's component, as a caller would have it.
    for (const OzmOccTreePtr& tree : rep->GetOwnerComponent()->GetOccTreeList()) {
        // The first tree with a usable root that no body has claimed is taken. If none fits, the
        // loop sets no occurrence and the body is kept all the same.
        const OzmOccurrencePtr root = tree->GetRootOccurrence();
        if (IsUsable(root) && !OzaGetOzmBodyRelatedToOccurrence(root)) {
            body->SetPairOccurrence(root);
            break;
        }
    }
    if (edits.OneIn(3)) body->SetBodyName(edits.UniqueText());
    Keep(edits, body);
    return true;
}

OZN_RANDOM_EDIT(PlaceNode, 8) {
    // The parent is drawn first because the tests on the candidates depend on it.
    const OzmAssemblyPtr parent =
        edits.Pick<OzmAssembly>([](OzmAssembly& a) { return IsUsable(a.GetPairOccurrence()); });
    if (!parent) return false;
    const OzmBodyPtr body = edits.OneIn(2) ? edits.Pick<OzmBody>([&](OzmBody& b) {
        return IsPlaceable(b) && CanPlace(*parent, b.GetPairOccurrence());
    })
                                           : nullptr;
    // Reached when the draw went against a body and also when no body fitted, so a failed search
    // for a body does not end the edit.
    const OzmAssemblyPtr child =
        body ? nullptr : edits.Pick<OzmAssembly>([&](OzmAssembly& a) { return CanPlace(*parent, a); });
    if (!body && !child) return false;
    const OzmAsmInstPtr instance = edits.Model().Create<OzmAsmInst>();
    if (edits.OneIn(2)) instance->SetAsmInstName(edits.UniqueText());
    // Matrix() is best left inside this call: if it returns by value, its data lasts only until
    // the end of the statement.
    if (edits.OneIn(2)) instance->SetAsmInstMatrix(reinterpret_cast<const double(*)[4]>(edits.Matrix().data()));
    // The link that completes the instance makes its occurrence instance, whichever comes last.
    const bool parentFirst = edits.OneIn(2);
    // Exactly one of the two parent links runs, before or after the link to the body or child.
    if (parentFirst) parent->AddChildAsmInst(instance);
    body ? body->AddAsmInst(instance) : child->AddParentAsmInst(instance);
    if (!parentFirst) parent->AddChildAsmInst(instance);
    return true;
}

OZN_RANDOM_EDIT(RenameNode, 3) {
    switch (edits.Below(3)) {
        case 0: {
            const OzmAssemblyPtr assembly =
                edits.Pick<OzmAssembly>([](OzmAssembly& a) { return !a.GetAssemblyComponent().IsNull(); });
            // The empty name is tried as well, in one draw out of four.
            if (assembly) assembly->SetAssemblyName(edits.OneIn(4) ? "" : edits.UniqueText());
            return !assembly.IsNull();
        }
        case 1: {
            const OzmBodyPtr body = edits.Pick<OzmBody>(
                [](OzmBody& b) { return b.GetPairCompRep() && b.GetPairCompRep()->GetOwnerComponent(); });
            if (body) body->SetBodyName(edits.OneIn(4) ? "" : edits.UniqueText());
            return !body.IsNull();
        }
        default: {
            // An instance is taken in any state, with or without an occurrence instance, while the
            // two cases above require a component.
            const OzmAsmInstPtr instance = edits.Pick<OzmAsmInst>();
            if (instance) instance->SetAsmInstName(edits.OneIn(4) ? "" : edits.UniqueText());
            return !instance.IsNull();
        }
    }
}

OZN_RANDOM_EDIT(MoveInstance, 3) {
    const OzmAsmInstPtr instance = edits.Pick<OzmAsmInst>();
    if (instance) instance->SetAsmInstMatrix(reinterpret_cast<const double(*)[4]>(edits.Matrix().data()));
    return !instance.IsNull();
}

OZN_RANDOM_EDIT(RemoveInstance, 4) {
    const OzmAsmInstPtr instance = edits.Pick<OzmAsmInst>(IsComplete);
    if (!instance) return false;
    // The draw gives 0 to 5, so the first three cases have one chance in six each, and removal
    // from the body or child side has the other half.
    switch (edits.Below(6)) {
        case 0:
            instance->DeleteElement();
            break;
        case 1:
            instance->GetParentAssembly()->RemoveChildAsmInst(instance);
            break;
        case 2:
            // Takes out all the children of the parent, not just the instance drawn.
            instance->GetParentAssembly()->RemoveAllChildAsmInst();
            break;
        default:
            if (instance->IsSetBody()) {
                edits.OneIn(3) ? instance->GetBody()->RemoveAllAsmInst() : instance->GetBody()->RemoveAsmInst(instance);
            } else {
                // The instance is complete and has no body, so its child assembly must be set.
                instance->GetChildAssembly()->RemoveParentAsmInst(instance);
            }
    }
    return true;
}

/// Places again an instance that lost its body or child assembly, which it may find in another assembly.
OZN_RANDOM_EDIT(CompleteInstance, 2) {
    // Wanted is an instance with a parent but neither body nor child assembly, no occurrence
    // instance left over, and a parent whose occurrence can still take children.
    const OzmAsmInstPtr instance = edits.Pick<OzmAsmInst>([](OzmAsmInst& i) {
        return i.IsSetParentAssembly() && !IsComplete(i) && !i.GetPairOccInst() &&
               IsUsable(i.GetParentAssembly()->GetPairOccurrence());
    });
    if (!instance) return false;
    const OzmAssemblyPtr parent = instance->GetParentAssembly();
    // Bodies go first here without a draw; an assembly is looked for only when no body fits.
    if (const OzmBodyPtr body = edits.Pick<OzmBody>(
            [&](OzmBody& b) { return IsPlaceable(b) && CanPlace(*parent, b.GetPairOccurrence()); })) {
        body->AddAsmInst(instance);
        return true;
    }
    const OzmAssemblyPtr child = edits.Pick<OzmAssembly>([&](OzmAssembly& a) { return CanPlace(*parent, a); });
    if (child) child->AddParentAsmInst(instance);
    return !child.IsNull();
}

OZN_RANDOM_EDIT(DeleteNode, 1) {
    if (edits.OneIn(2)) {
        // Nodes that still have placements can be drawn too, so deletion is also tried in the
        // middle of a graph.
        const OzmBodyPtr body = edits.Pick<OzmBody>();
        if (body) body->DeleteElement();
        return !body.IsNull();
    }
    const OzmAssemblyPtr assembly = edits.Pick<OzmAssembly>();
    if (assembly) assembly->DeleteElement();
    return !assembly.IsNull();
}

/// Pairs a node anew with a free counterpart, or with none; its placements stay as they were made.
OZN_RANDOM_EDIT(RepairNode, 1) {
    switch (edits.Below(3)) {
        case 0: {
            // An assembly with instances above or below it is passed over, as those were made for
            // its present occurrence.
            const OzmAssemblyPtr assembly = edits.Pick<OzmAssembly>(
                [](OzmAssembly& a) { return a.GetChildAsmInstList().empty() && a.GetParentAsmInstList().empty(); });
            const OzmOccurrencePtr occurrence = edits.Pick<OzmOccurrence>(
                [](OzmOccurrence& o) { return IsUsable(&o) && !OzaGetOzmAssemblyRelatedToOccurrence(&o); });
            if (assembly && occurrence) assembly->SetPairOccurrence(occurrence);
            return assembly && occurrence;
        }
        case 1: {
            // The same holds for a body with instances. Only the representation is set here, not
            // the occurrence.
            const OzmBodyPtr body = edits.Pick<OzmBody>([](OzmBody& b) { return b.GetAsmInstList().empty(); });
            const OzmCompRepPtr rep = edits.Pick<OzmCompRep>([](OzmCompRep& r) {
                return r.GetOwnerComponent() && r.GetOwnerComponent()->GetComponentID() > 0 &&
                       !OzaGetOzmBodyRelatedToCompRep(&r);
            });
            if (body && rep) body->SetPairCompRep(rep);
            return body && rep;
        }
        default: {
            // Complete instances are left out, so the pairing of a finished placement is not
            // replaced from here.
            const OzmAsmInstPtr instance = edits.Pick<OzmAsmInst>([](OzmAsmInst& i) { return !IsComplete(i); });
            const OzmOccInstPtr occInst = edits.Pick<OzmOccInst>([](OzmOccInst& o) {
                return !o.IsDeletedObject() && o.GetParentOccurrence() && !OzaGetOzmAsmInstRelatedToOccInst(&o);
            });
            if (instance && (occInst || instance->GetPairOccInst())) instance->SetPairOccInst(occInst);
            return instance && (occInst || instance->GetPairOccInst());
        }
    }
}

}  // namespace
}  // namespace ozn::test
