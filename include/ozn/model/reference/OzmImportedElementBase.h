#pragma once

#include <string>
#include <utility>

#include "ozn/model/element/OzmAliasPath.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/object/OzmWeakPtr.h"
#include "ozn/model/relation/OzmLinkedList.h"

namespace ozn {

/// An element reference: an element of one owner that stands for an element of another, through that one's alias.
///
/// It is either bound to the alias or, while the alias is not loaded, keeps its path and waits to be bound again.
/// OzmElementOwner::CreateElementReference makes one; deleting the alias deletes it.
///
/// A document holds a bound reference by the path of its alias, and one whose alias is in no component as one that
/// describes nothing; the stored path serves only while the reference is not bound.
class OZN_API OzmImportedElementBase : public OzmElement,
                                       private OzmLinkedListNode<OzmElementOwner, OzmImportedElementBase> {
    OZM_DECLARE_ABSTRACT_CLASS(OzmImportedElementBase, OzmElement);

public:
    using UnloadedAliasOwnerNode = OzmLinkedListNode<OzmElementOwner, OzmImportedElementBase>;

    virtual bool IsAssyElement() const;
    /// Null for a plain reference.
    OzmOccurrencePtr GetSpecifyingOccurrence() const { return OnGetSpecifyingOccurrence(); }
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;

    /// These two give null while the reference is not bound.
    ///@{
    OzmElementAliasPtr GetReferredElementAlias() const;
    OzmElementPtr GetReferredElement() const;
    ///@}
    /// The path of the alias, loaded or not.
    OzmAliasPath GetReferredElementAliasPath() const;
    /// The stored path. That of a bound reference may be empty or out of date.
    OzmAliasPath GetReferredAliasPath() const;

    /// Binds by the stored path, unless bound. False when the alias is still not there.
    bool FindLoadedAlias();
    void ReplaceAlias(const OzmElementAliasPtr& pzAlias);
    /// Unbinds, and waits at `pzAliasOwner` for the path to be loaded. Only an assembly element takes an occurrence.
    void SetUnloadedAlias(const OzmOccurrencePtr& pzSpecifyingOcc, const OzmAliasPath& zPath,
                          const OzmElementOwnerPtr& pzAliasOwner) {
        OnSetUnloadedAlias(pzSpecifyingOcc, zPath, pzAliasOwner);
    }
    /// The same with a path made for this reference alone, which it takes over: nothing is copied, however long the
    /// path, so that an edit that made the path ahead needs no memory here. The override is handed this path, and
    /// SetUnloadedElementAliasPath takes it over from there, leaving it empty.
    void SetUnloadedAlias(const OzmOccurrencePtr& pzSpecifyingOcc, OzmAliasPath&& zPath,
                          const OzmElementOwnerPtr& pzAliasOwner);
    /// A new reference of `zOwner` to the same alias, loaded or not. Null when this one can never be bound again.
    OzmImportedElementBasePtr CreateLikeReferenceForOznInternalUse(OzmElementOwner& zOwner,
                                                                   const OzmOccurrencePtr& pzOccurrence) const;
    /// Drops the binding and the path: the reference stands for nothing from then on.
    void ForgetAliasForOznInternalUse();
    /// The place of the reference in an owner's waiting list.
    UnloadedAliasOwnerNode* GetUnloadedAliasOwnerNode() { return this; }

    /// Documents hold the path only, and loading binds by it.
    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void SerializeSmartPtrs(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;

protected:
    OzmImportedElementBase();
    ~OzmImportedElementBase() override;

    void OnDeleteElement() override;
    virtual OzmOccurrencePtr OnGetSpecifyingOccurrence() const;
    virtual void OnSetUnloadedAlias(const OzmOccurrencePtr& pzSpecifyingOcc, const OzmAliasPath& zPath,
                                    const OzmElementOwnerPtr& pzAliasOwner) = 0;

    void SetReferredElementAlias(const OzmElementAliasPtr& pzAlias);
    /// Copies the path, unless it is the one that SetUnloadedAlias was handed to take over.
    void SetUnloadedElementAliasPath(const OzmAliasPath& zPath);
    /// Leaves the waiting list, if on one.
    void RemovePairOfReferredUnloadedAlias();
    /// Changes to the waiting list of that owner.
    void WaitForAliasOf(const OzmElementOwnerPtr& pzAliasOwner);

private:
    friend class OzmElementAlias;
    friend class OzmElementOwner;
    friend class OzmElementOwnerScope;

    void SetAliasPath(OzmAliasPath zPath);
    void UpdateAliasPath();
    /// What a document holds of the reference: the bound alias's path, or the stored one while unbound.
    OzmAliasPath GetPathToStore() const;
    void StoreRootOwner(OzmArchive& ar);
    void LoadRootOwner(OzmArchive& ar);

    /// Not counted: it may be the component that holds this reference.
    OzmWeakPtr<OzmElementOwner> m_pzRootOwner;
    std::string m_strAliasIndexPath;
    OzmElementOwnerScope::ImportedElementRUH::PairRUH m_zOwnerScopeRUH;
    OzmElementAlias::ReferenceRUH::PairRUH m_zReferredAliasRUH;
};

}  // namespace ozn
