#pragma once

#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/relation/OzmLinkedList.h"
#include "ozn/model/relation/OzmRUH1To1.h"
#include "ozn/model/relation/OzmRUH1ToN.h"

namespace ozn {

/// A node of an occurrence tree: one appearance of a component's structure at one place of an assembly.
///
/// Placing a tree makes an occurrence that is derived from that tree's root, its base. It mirrors the base's children
/// and representation until an edit configures it. Its child list is omitted until somebody reads it, and is then
/// built one level deep. So reading can create objects, which opens an undo step.
///
/// Deleting an occurrence deletes all below it, all derived from it, and the assembly elements seen through it.
class OZN_API OzmOccurrence : public OzmElement, private OzmLinkedList<OzmOccurrence, OzmAssyElement> {
    OZM_DECLARE_CLASS(OzmOccurrence, OzmElement);

public:
    using ChildOccInstRUH = OzmRUH1ToN<OzmSmartPtr<OzmOccurrence, 0>, OzmSmartPtr<OzmOccInst, 1>>;
    using DerivedOccurrenceRUH = OzmRUH1ToN<OzmSmartPtr<OzmOccurrence, 0>, OzmSmartPtr<OzmOccurrence, 0>>;
    /// A representation's ring of the occurrences that use it.
    using UsingOccurrenceRUH = OzmRUH1ToN<OzmSmartPtr<OzmCompRep, 0>, OzmSmartPtr<OzmOccurrence, 0>>;

    // ---- Place in the tree ----

    /// These four give null for an occurrence in no tree.
    ///@{
    OzmOccTreeScopePtr GetOwnerOccTreeScope() const;
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    OzmOccTreePtr GetOwnerOccTree() const;
    OzmComponentPtr GetComponent() const;
    ///@}
    /// Fails for an occurrence in no tree.
    bool IsRoot() const;

    OzmOccInstPtr GetParentOccInst() const;
    /// Both lose their earlier partners. An instance below this occurrence is refused.
    ///@{
    void AttachParentOccInst(const OzmOccInstPtr& pParent);
    void DetachParentOccInst();
    ///@}

    // ---- Children ----

    bool IsChildOccInstListOmitted() const;
    /// These two build an omitted list.
    ///@{
    ChildOccInstRUH::Readable GetChildOccInstList();
    OzmOccInstPtr GetFirstChildOccInst();
    ///@}
    ChildOccInstRUH::Readable GetChildOccInstListWithoutBuildForNoxInternalUse() const {
        return m_zChildOccInstsRUH.GetReadable();
    }

    /// Places another tree here. That must not contain this one, which IsIndependent can tell, nor be deleted.
    OzmOccInstPtr AddChildOccurrenceFromOccTree(const OzmOccTreePtr& pzSubTree);
    /// Appends an instance of the same tree that has a child occurrence. All derived occurrences get a like child.
    /// An instance whose child is this occurrence or lies above it is refused.
    void AttachChildOccInst(const OzmOccInstPtr& pChild);
    void AttachChildOccInstWithoutConfigureForNoxInternalUse(const OzmOccInstPtr& pChild);
    /// Takes the instance from whichever parent it has. It stays in the tree, and those derived from it stay in place.
    void DetachChildOccInst(const OzmOccInstPtr& pChild);
    /// Replaces the children by copies of those of an occurrence with the same base. `pzOrgToNew`, if given, receives
    /// the pairs of occurrences. A source below or above this occurrence is refused before anything changes.
    void CopyChildrenFrom(const OzmOccurrencePtr& pzSource, OzmElementMap* pzOrgToNew);
    /// Whether this occurrence's original is the original of nothing at or below `pzOther`, all of which gets built.
    bool IsIndependent(const OzmOccurrencePtr& pzOther);

    // ---- Derivation ----

    OzmOccurrencePtr GetBaseOccurrence() const;
    bool IsOriginal() const { return !m_zBaseRUH.IsPairSet(); }
    /// The end of the chain of bases, which begins at this occurrence.
    OzmOccurrencePtr GetOriginalOccurrence();
    /// The first configured occurrence of that chain, or else its end.
    OzmOccurrencePtr GetOriginalConfiguredOccurrence();
    OzmComponentPtr GetOriginalComponent();

    bool IsDerivedOccurrenceListOmitted() const { return !m_zDerivedRUH.IsPairSet(); }
    /// First builds the lists in which the derived occurrences belong.
    DerivedOccurrenceRUH::Readable GetDerivedOccurrenceList();
    DerivedOccurrenceRUH::Readable GetCurrentDerivedOccurrences() const { return m_zDerivedRUH.GetReadable(); }
    /// After the last comes the first. Fails without a base.
    OzmOccurrencePtr GetNextInBase() const;

    /// Moves an occurrence that places a tree, with all below it, onto another tree of the same shape. `pzOldToNew`, if
    /// given, receives the pairs of the two trees' occurrences and instances. A failure may leave the move half done.
    void ReplaceBaseOccurrence(const OzmOccTreePtr& pzNewBaseOccTree, OzmElementMap* pzOldToNew);
    /// Detaches all children.
    void SetBaseOccurrenceForNoxInternalUse(const OzmOccurrencePtr& pzNewBase);

    // ---- Configuration ----

    bool IsConfigured() const { return m_bConfigured; }
    /// Makes the mirrored children its own, and configures everything above.
    void Configure();
    /// Drops the representations and instance properties that were set here and below. The children stay.
    void Unconfigure();
    void SetConfiguredForNoxInternalUse(bool bConfigured);

    // ---- Representation ----

    /// The occurrence's own, or null. Neither keeps the other alive.
    OzmCompRepPtr GetRepresentation() const;
    /// Its own, or else that of the nearest base that has one.
    OzmCompRepPtr GetUsedRepresentation() const;
    /// After the last comes the first. Fails without a representation.
    OzmOccurrencePtr GetNextInRepresentation() const;
    /// A change configures the occurrence.
    void SetRepresentation(const OzmCompRepPtr& pzRep);
    /// The same by the representation's ring, but null, and so a bare `nullptr`, detaches without configuring.
    void SetRepresentation(UsingOccurrenceRUH* pzUsers);
    void SetRepresentationWithoutConfigureForNoxInternalUse(const OzmCompRepPtr& pzRep);

    /// The attributes of the original's tree, then those of the used representation. Returns their number;
    /// `pzAttributes`, if given, is set to them.
    std::int32_t GetAllAttribute(std::vector<OzmAttributePtr>* pzAttributes);
    std::int32_t GetAllAttributeOfType(_tag_TQ_ATTR_TYPE eType, std::vector<OzmAttributePtr>* pzAttributes);

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void OnPostSerializeRelations(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;

protected:
    OzmOccurrence();
    ~OzmOccurrence() override;

    void OnDeleteElement() override;

private:
    friend class OzmAssyElement;
    friend class OzmOccInst;
    friend class OzmOccTree;
    friend class OzmOccTreeScope;
    friend struct OzmOccTreeScopeAccess;

    /// The assembly elements that name this occurrence. They enter and leave by themselves, and it is not stored.
    using AssyElementList = OzmLinkedList<OzmOccurrence, OzmAssyElement>;

    void OnHandOverTo(OzmObject& zSuccessor) override;

    ChildOccInstRUH* GetChildOccInstRuhList(bool bBuild);
    DerivedOccurrenceRUH* GetDerivedOccurrenceRuhList(bool bBuild);
    void BuildChildOccInstFromBaseOccurrence();
    void BuildDerivedOccFromParentOccurrence();
    bool HasBuiltDerivedOccurrence() const;

    void RequireAttachable(const OzmOccInstPtr& pChild) const;
    void InsertChildOccInst(const OzmOccInstPtr& pzChild);
    OzmOccInstPtr InsertChildOccInstForBaseOccInst(const OzmOccInstPtr& pzBaseInst);
    OzmOccInstPtr AttachChildOccFromChildBase(const OzmOccurrencePtr& pzChildBaseOcc);

    void ConfigureWithoutBuild();
    void LinkRepresentation(const OzmCompRepPtr& pzRep);
    void ReplaceBaseOccurrenceAfterMap(const OzmElementMap* pmapOcc);
    void DeleteAssyElements();
    void RefuseParentCycle();

    OzmRUHNTo1<OzmSmartPtr<OzmOccurrence, 1>, OzmSmartPtr<OzmOccTreeScope, 0>> m_zOwnerScopeRUH;
    OzmRUH1To1<OzmSmartPtr<OzmOccurrence, 1>, OzmSmartPtr<OzmOccTreeScope, 0>> m_zRootRUH;
    OzmRUH1To1<OzmSmartPtr<OzmOccurrence, 1>, OzmSmartPtr<OzmOccInst, 0>> m_zParentOccInstRUH;
    ChildOccInstRUH m_zChildOccInstsRUH;
    DerivedOccurrenceRUH::PairRUH m_zBaseRUH;
    DerivedOccurrenceRUH m_zDerivedRUH;
    UsingOccurrenceRUH::PairRUH m_zRepresentationRUH;
    bool m_bConfigured = false;
    bool m_bBeingDeleted = false;
    /// While its list is built from its base's: it then takes all of the base's children, and is not stored.
    bool m_bBuildingChildren = false;
};

}  // namespace ozn
