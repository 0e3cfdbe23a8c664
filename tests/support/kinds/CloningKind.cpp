// The edits that copy or move whole contents.
#include <algorithm>

#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "support/ErrorLog.h"
#include "support/RandomEdits.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

// Edits that must leave the model's own component alone pass this test, or one of the two wrappers
// below, to Pick. It accepts positive IDs only, so 1 passes while 0 and negative IDs are refused.
bool IsOrdinary(OzmComponent& component) { return component.GetComponentID() > 0; }
bool IsOrdinaryRep(OzmCompRep& rep) { return IsOrdinary(*rep.GetOwnerComponent()); }
bool IsOrdinaryTree(OzmOccTree& tree) { return IsOrdinary(*tree.GetOwnerComponent()); }

/// A B-rep element cannot be cloned, and an unloaded representation may hold one. This may make the scope.
bool CanBeCloned(const OzmCompRepPtr& rep) {
    // This has to come first: asking an unloaded representation for its children could give an
    // answer that misses B-rep elements.
    if (!rep->IsLoaded()) return false;
    const auto children = rep->GetChildElementList();
    return std::none_of(children.begin(), children.end(), [](const auto& child) { return child->IsBrepElement(); });
}

OzmCompRepCloningPolicy SomePolicy(RandomEdits& edits) {
    OzmCompRepCloningPolicy policy;
    policy.SetIsForCopyReferringElementProperty(edits.OneIn(2));
    return policy;
}

OZN_RANDOM_EDIT(CloneRepresentation, 2) {
    const OzmCompRepPtr rep = edits.Pick<OzmCompRep>();
    const OzmComponentPtr component = edits.Pick<OzmComponent>(IsOrdinary);
    if (!rep || !component) return false;
    const OzmCompRepCloningPolicy policy = SomePolicy(edits);
    std::map<std::uint64_t, std::uint64_t> indices;
    // A representation that cannot be cloned is skipped, yet the edit still returns true; false is
    // kept for a pick that found nothing.
    if (CanBeCloned(rep)) rep->CreateClone(component, &policy, &indices);
    return true;
}

OZN_RANDOM_EDIT(SwapRepresentations, 2) {
    const auto isPolygonal = [](OzmCompRep& rep) { return rep.GetCompRepType() == OzmCompRep::POLYGON_TYPE; };
    const OzmCompRepPtr rep = edits.Pick<OzmCompRep>(isPolygonal);
    // The second pick uses the same filter, so rep itself is a candidate and may be swapped with
    // itself.
    if (rep) rep->SwapCompRepContents(edits.Pick<OzmCompRep>(isPolygonal));
    return !rep.IsNull();
}

OZN_RANDOM_EDIT(MoveOrMergeRepresentation, 2) {
    const OzmCompRepPtr target = edits.Pick<OzmCompRep>();
    // Only the source is filtered and checked. Any source is also a candidate for the unfiltered
    // target pick, so the target exists whenever the source does, and may be the same
    // representation.
    OzmCompRepPtr source = edits.Pick<OzmCompRep>(IsOrdinaryRep);
    if (!source) return false;
    if (edits.OneIn(3)) {
        source->MoveCompRepBrepElement(target, nullptr);
    } else if (source->GetUsingOccurrenceList().empty()) {
        // Merging takes the address of the source pointer and is kept for sources that no
        // occurrence uses. A source in use goes to the branch below, which moves only its
        // elements.
        target->MergeCompRepWith(&source);
    } else {
        target->MoveElementsInCompRepFrom(source);
    }
    return true;
}

OZN_RANDOM_EDIT(ImmigrateTree, 2) {
    const OzmOccTreePtr tree = edits.Pick<OzmOccTree>(IsOrdinaryTree);
    if (!tree) return false;
    std::vector<OzmCompRepPtr> reps;
    if (const OzmCompRepPtr rep = tree->GetRootOccurrence()->GetRepresentation()) {
        rep->GetAllEqualCompRep(&reps);
        reps.push_back(rep);
    }
    // Cloning is ruled out only for one representation with no equals and a single user. With one
    // equal, reps has two entries, and both must be cloneable. A root without a representation
    // leaves reps empty; all_of is then true and the tree still moves.
    const bool allUnshared = reps.size() == 1 && reps[0]->GetUsingOccurrenceList().size() == 1;
    if (!allUnshared && !std::all_of(reps.begin(), reps.end(), CanBeCloned)) return true;
    const OzmCompRepCloningPolicy policy = SomePolicy(edits);
    // The pick needs no null check, because the tree passed IsOrdinaryTree and so its own
    // component is a candidate. That component may also be the one picked.
    edits.Pick<OzmComponent>(IsOrdinary)->ImmigrateOccTree(tree, &policy, nullptr);
    return true;
}

OZN_RANDOM_EDIT(MergeTrees, 2) {
    const OzmOccTreePtr target = edits.Pick<OzmOccTree>(IsOrdinaryTree);
    OzmOccTreePtr source = edits.Pick<OzmOccTree>(IsOrdinaryTree);
    if (!source) return false;
    // The model would place the result twice, and know only one of the placements.
    if (edits.Model()->GetModelTopOccInstFor(target) && edits.Model()->GetModelTopOccInstFor(source)) return false;
    const OzmCompRepPtr rep = source->GetRootOccurrence()->GetRepresentation();
    // A source whose root representation has other users is left as it is, and the edit still
    // counts as done.
    if (rep && rep->GetUsingOccurrenceList().size() > 1) return true;
    // Target and source are picked independently, so one may contain the other or be the same
    // tree. That one refusal is expected and accepted; any other failure text is thrown on so that
    // the test stops.
    const std::string failure = FailureOf([&] { target->MergeOccTreeWith(&source); });
    if (failure != "(did not fail)" && failure != "the merged occurrence tree would contain itself") {
        ThrowRuntimeError(failure.c_str());
    }
    return true;
}

}  // namespace
}  // namespace ozn::test
