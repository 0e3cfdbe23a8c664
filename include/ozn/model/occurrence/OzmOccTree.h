#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/occurrence/OzmOccurrence.h"

namespace ozn {

/// Describes how a component is built from placements of other components' trees. OzmComponent::CreateOccTree makes
/// one.
///
/// Deleting a tree also deletes the instances that place it in other trees.
class OZN_API OzmOccTree : public OzmElementOwner {
    OZM_DECLARE_CLASS(OzmOccTree, OzmElementOwner);

public:
    /// These three give null for a tree in no component.
    ///@{
    OzmComponentPtr GetOwnerComponent() const;
    OzmComponentScopePtr GetOwnerComponentScope() const;
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    ///@}
    /// After the last comes the first. Fails for a tree in no component.
    OzmOccTreePtr GetNextInComponent() const;

    /// Never null: a missing root is made, without a representation.
    OzmOccurrencePtr GetRootOccurrence();
    /// The new root must have no parent. After these two, a former root stays in the tree as a loose occurrence.
    void SetRootOccurrence(const OzmOccurrencePtr& pzRoot);
    OzmOccurrencePtr CreateRootOccurrence(const OzmCompRepPtr& pzCompRep);

    /// A new member of the tree that hangs nowhere yet. The base may be null.
    OzmOccurrencePtr CreateOccurrence(const OzmOccurrencePtr& pzBase);
    OzmOccInstPtr CreateOccInst(const OzmOccInstPtr& pzBase);
    /// The next id of each kind. They count up from 1 and are never given twice.
    std::int32_t IncreaseOccId();
    std::int32_t IncreaseOccInstId();

    /// Transforms the properties of the tree and of its attributes and the like, but not the placements.
    void TransformAsElementOwner(double dZeroTol, const double* adMatrix);
    /// A copy with the same placements, properties and attributes, whose root uses a representation of the new owner.
    /// `pzOrgToNew`, if given, receives the pairs of occurrences and attributes. It fails, leaving the copy unfinished,
    /// when an attribute refers through the root to an element of a representation other than `pzCompRep`.
    OzmOccTreePtr CreateCloneIntoComponent(const OzmComponentPtr& pzNewOwner, const OzmCompRepPtr& pzCompRep,
                                           OzmElementMap* pzOrgToNew);

    /// Takes over the placements, representation, properties and attributes of another tree, and its place in third
    /// trees. That tree is then deleted, and the pointer reset. Its root's representation is merged into this root's,
    /// even if other trees use it. Fails, with nothing changed, when the result would contain itself, and also when
    /// memory runs out; the ids that it gave on the way are not given again.
    void MergeOccTreeWith(OzmOccTreePtr* ppzTreeToBeDeleted);

    void SerializeRelations(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;

protected:
    OzmOccTree();
    ~OzmOccTree() override;

    void OnDeleteElement() override;
    OzmElementOwnerScopePtr OnGetChildScope() override;

private:
    friend class OzmCompRep;
    friend class OzmComponentScope;
    friend class OzmModel;
    friend class OzmOccTreeScope;
    friend class OzmOccurrence;

    /// Where the lists of a tree's members ended before an edit began.
    struct MemberEnds;
    static MemberEnds NoteMemberEnds(OzmOccTreeScope& zScope);
    /// Cuts each member that the tree has gained since its ends were noted off from all it was linked to, and lets it
    /// go. This needs no memory, for an edit that failed for want of it.
    static void TakeBackMembersSince(const MemberEnds& zEnds) noexcept;
    /// Takes this copy out of its component again, with all it holds, for a clone that could not be finished.
    void TakeBackUnfinishedClone() noexcept;

    /// Made on first use.
    OzmOccTreeScopePtr GetOccTreeScope();
    /// Makes nothing, and so may give null.
    OzmOccurrencePtr FindRootOccurrence() const;
    OzmOccurrencePtr CreateRootOccurrence(OzmOccurrence::UsingOccurrenceRUH* pzUsers);

    /// What a merge makes before it changes anything, and what it needs to take its changes back.
    struct Merging;
    /// What the trees were before the merge, for taking it back.
    void NoteBeforeMerging(Merging& zMerging);
    void PrepareMerging(Merging& zMerging);
    /// The changes that come before the representations merge. They can run out of memory, and TakeBackMerging
    /// undoes as much of them as was done, with no memory needed.
    void ImmigrateOccInst(Merging& zMerging, std::size_t nComing);
    void TakeOverPlacement(Merging& zMerging, std::size_t nPlaced);
    /// The assembly elements that come with the source's contents, recorded.
    void NoteAssyElementsComing(Merging& zMerging);
    void TakeBackMerging(Merging& zMerging) noexcept;
    /// Once the representations have merged: the rest, which needs no memory but what deletions need.
    void FinishMerging(Merging& zMerging);
    /// Puts the instance, and each derived from it, first among its siblings.
    static void MoveToFront(OzmOccInst& zOccInst);

    OzmRUHNTo1<OzmSmartPtr<OzmOccTree, 1>, OzmSmartPtr<OzmComponentScope, 0>> m_zOwnerScopeRUH;
    OzmRUH1To1<OzmSmartPtr<OzmOccTree, 0>, OzmSmartPtr<OzmOccTreeScope, 1>> m_zChildScopeRUH;
};

}  // namespace ozn
