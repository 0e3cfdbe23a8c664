#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/component/OzmComponentScope.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/representation/OzmCompRepCloningPolicy.h"
#include "ozn/model/representation/OzmCompRepEquality.h"
#include "ozn/model/representation/OzmCompRepScope.h"

namespace ozn {

class OzmCompRepScopeSerializer;
class OzmCompRepUnloadedData;
class OzmCompRepUnloadedDataFactory;

/// One description of a component's geometry, as a B-rep or as polygons. Occurrences show it.
///
/// Its contents can be unloaded into a holder of the application's. The holder is no part of the model's file: an
/// unloaded representation is saved empty, and comes back as a loaded one.
class OZN_API OzmCompRep : public OzmElementOwner {
    OZM_DECLARE_CLASS(OzmCompRep, OzmElementOwner);

public:
    enum CompRepType : std::int32_t { UNKNOWN_TYPE = -1, BREP_TYPE = 0, POLYGON_TYPE = 1 };
    using UserRUH = OzmRUH1ToN<OzmSmartPtr<OzmCompRep, 0>, OzmSmartPtr<OzmOccurrence, 0>>;
    using UnloadedDataPtr = std::unique_ptr<OzmCompRepUnloadedData>;

    /// How an application keeps a body of its own in step with a representation. It is called only while there is a
    /// body, and never deleted by the library.
    class OZN_API BodyOperation {
    public:
        virtual ~BodyOperation();

        /// The representation is being deleted, and forgets body and operation.
        virtual void OnReleaseBody(void* pBody) = 0;
        /// Stands in for the copying of the child elements.
        virtual void OnCopyElements(void* pSourceBody, void* pTargetBody, OzmElementMap* pzElementMap) = 0;
        /// An empty representation for a clone.
        virtual OzmCompRepPtr OnCreateSameTypeCompRep() = 0;
        virtual void OnPostCreateAttribute(void* pBody, OzmAttributePtr pzAttribute) = 0;
        virtual void OnPreClearScope(void* pBody) = 0;
        /// Called even when there is nothing to load, unlike the next two.
        virtual void OnPreLoadTemporaryFile(void* pBody) = 0;
        virtual void OnLoadTemporaryFile(void* pBody) = 0;
        virtual void OnPostLoadTemporaryFile(void* pBody) = 0;
        /// Stands in for PrepareUnloading. It may replace or clear the holder.
        virtual void OnPrepareUnloading(void* pBody, UnloadedDataPtr* pzData) = 0;
        /// These three surround the cloning of a representation whose body is not loaded.
        ///@{
        virtual bool OnIsBodyLoaded(void* pBody) = 0;
        virtual void OnLoadBody(void* pBody) = 0;
        virtual void OnUnloadBody(void* pBody) = 0;
        ///@}
        /// After a swap. The body may be null here.
        virtual void OnAttachBody(void* pBody, const OzmCompRepPtr& pzRep) = 0;
        /// Stands in for PostProcessOfLoading.
        virtual void OnPostProcessOfLoading(const OzmCompRepPtr& pzRep) = 0;
        virtual void OnTransformBody(void* pBody, double dZeroTol, const double* adTransform) = 0;
    };

    CompRepType GetCompRepType() const { return m_eType; }
    void SetCompRepType(CompRepType eType);
    /// "brep" or "PolygonRep". Any other name sets UNKNOWN_TYPE, and any other type has the empty name.
    std::string GetCompRepTypeName() const;
    void SetCompRepTypeName(const std::string& strName);

    // ---- Owner and users ----

    /// Null for a representation in no component.
    OzmComponentScopePtr GetOwnerComponentScope() const;
    OzmComponentPtr GetOwnerComponent() const;
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    /// Also deletes the references to the representation. It dies here unless something else holds it.
    void DetachFromOwnerComponent();

    UserRUH::Readable GetUsingOccurrenceList() const { return m_zUsersRUH.GetReadable(); }
    /// Null when there is none.
    OzmOccurrencePtr GetFirstUsingOccurrence() const;

    // ---- Contents ----
    // These make the scope if it is missing, an empty one also while the contents are unloaded.

    OzmCompRepScope::ChildElementRUH::Readable GetChildElementList();
    /// Takes the element from its former representation, and registers and numbers it with all that is below it.
    void AddChildElement(const OzmCompRepChildElementPtr& pzChild);
    OzmCompRepBackNet* GetBackNet();
    std::int32_t IncreaseBrepId();
    /// Appends a placeholder for the unloaded volume with that id, which no child element may have.
    OzmPolygonVolumePtr CreateUnloadedPolygonVolumeForNoxInternalUse(std::int32_t iId);
    OzmAttachedFileMap& ModifyAttachedFileMap();
    /// The exception: it fails when there is no scope.
    const OzmAttachedFileMap& GetAttachedFileMap() const;
    OzmAttributePtr CreateAttribute() override;

    /// Transforms the properties of the representation and of all that it holds, and the polygons. B-rep geometry is
    /// left to OnTransformBody. Unloaded contents are loaded for it, and then unloaded into a new holder.
    void TransformCompRep(double dZeroTol, const double adTransform[16]);
    /// Deletes the contents.
    void ClearScope();

    /// Neither pointer is owned, stored or undone.
    void SetBodyForNoxInternalUse(void* pBody, BodyOperation* pzBodyOperation);
    void* GetBodyForNoxInternalUse() const { return m_pBody; }

    // ---- Equal representations ----

    /// Null for a representation in no group.
    OzmCompRepEqualityPtr GetCompRepEquality() const;
    /// Puts the two into one group. They must be of one component, and not in two different groups.
    void AddEqualCompRep(const OzmCompRepPtr& pzSubRep);
    /// Returns the number of the group's other members. `pzReps`, if given, is set to them.
    std::int32_t GetAllEqualCompRep(std::vector<OzmCompRepPtr>* pzReps) const;
    /// Takes the other members out of the group, and deletes those that no occurrence uses.
    void CleanAllEqualCompRep();

    // ---- Cloning, swapping and moving ----
    // A failure rolls nothing back. B-rep elements can be cloned only by a body operation, and extra elements are not
    // cloned. An unloaded representation is loaded for a clone, and then unloaded into the same holder.
    // References that are themselves unloaded, inside a third representation, cannot follow what moves: load it first.

    /// A copy in `pzComponent`, with the attached files. `pzCloningPolicy` is required: a default
    /// OzmCompRepCloningPolicy copies no references of other owners to the clone. For each alias that has references,
    /// `pzReferredIdMap`, if given, receives its index and that of the clone's alias.
    OzmCompRepPtr CreateClone(const OzmComponentPtr& pzComponent, const OzmCompRepCloningPolicy* pzCloningPolicy,
                              std::map<std::uint64_t, std::uint64_t>* pzReferredIdMap);
    /// A copy without the attached files, together with a copy of a tree whose root shows this representation.
    OzmCompRepPtr CreateCloneIntoComponent(const OzmOccTreePtr& pzOrgTree, const OzmComponentPtr& pzNewOwner,
                                           OzmOccTreePtr* pzOutTree);
    /// The two must be of one session and type; B-reps also exchange their bodies, and need one body operation.
    /// References follow the contents, loaded or not.
    void SwapCompRepContents(OzmCompRepPtr pzTargetCompRep);

    /// Takes all but the attached files; the child elements only if this representation has one of the two types.
    /// Loads both representations and leaves them loaded. References follow what moves.
    void MoveElementsInCompRepFrom(const OzmCompRepPtr& pzSource);
    /// Takes the child elements whatever the type, and the properties and attribute uses too. The other representation
    /// is then deleted, and the pointer reset. Loads both representations and leaves them loaded. References follow
    /// what moves.
    void MergeCompRepWith(OzmCompRepPtr* ppzRepToBeDeleted);
    /// Gives the B-rep elements away. If the target is of another session, they join that one as new objects, and this
    /// session's undo history is dropped; a reference of this session that leads to a moved element refuses such a
    /// move before it changes anything. `pzMovedObjects`, if given, has them appended with all their parts. Loads
    /// both representations and leaves them loaded. References follow what moves.
    void MoveCompRepBrepElement(OzmCompRepPtr pzTarget, std::vector<OzmObjectPtr>* pzMovedObjects);

    // ---- Unloading ----
    // Unloading or loading in the state that holds already only disposes of the holder passed in or out.

    bool IsLoaded() const { return GetUnloadedDataForNoxInternalUse() == nullptr; }
    void UnloadToTemporaryFile(OzmCompRepUnloadedDataFactory* pzFactory);
    /// The holder must have the present contents. If their deletion fails halfway, it is kept all the same. A holder
    /// that this representation owns already (the kept one) is handed back rather than over: it stays kept.
    void UnloadByUsingExistingDataForNoxInternalUse(UnloadedDataPtr pzExistingData);
    /// `pzOutData`, if given, receives the holder. Undo cannot do without that, so its history is then dropped.
    void LoadTemporaryFile(UnloadedDataPtr* pzOutData = nullptr);
    /// Has the references into the contents wait, and drops the aliases.
    void PrepareUnloading();
    /// Binds the waiting references again.
    void PostProcessOfLoading();

    /// Keeps a holder with the loaded representation, for the application's later use. The representation owns it
    /// until a LoadTemporaryFile with `pzOutData` hands it out.
    void StoreBrepDataAfterLoading(UnloadedDataPtr pzData);
    /// Null while loaded.
    OzmCompRepUnloadedData* GetUnloadedDataForNoxInternalUse() const;
    /// The same, or else the kept holder.
    OzmCompRepUnloadedData* GetUnloadedBrepDataForNoxInternalUse() const;
    /// Drops both holders. An unloaded representation loses its contents.
    void ClearUnloadedBrepData();
    /// Does nothing while loaded.
    void ConfigureNotToDeleteUnloadedBrepData();

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;
    /// Has the serializer store the contents, or replaces them by those that it loads.
    void SerializeScopeForOznInternalUse(OzmCompRepScopeSerializer& zSerializer, OzmArchive& ar);

protected:
    OzmCompRep();
    ~OzmCompRep() override;

    OzmElementOwnerScopePtr OnGetChildScope() override;
    bool OnIsAliasLoaded() const override;
    void OnDeleteElement() override;
    void OnHandOverTo(OzmObject& zSuccessor) override;

private:
    friend class OzmComponentScope;
    friend class OzmModel;
    friend class OzmOccTree;
    friend class OzmOccurrence;
    friend struct OzmAssemblyAccess;

    /// A holder as the representation shares it with its undo records.
    struct SharedData;
    using SharedDataPtr = std::shared_ptr<SharedData>;

    OzmCompRepScopePtr GetCompRepScope();
    /// Null unless there is a body too.
    BodyOperation* GetActiveBodyOperation() const { return m_pBody ? m_pzBodyOperation : nullptr; }
    /// Unloaded contents without a body, outside their load: the next load puts the holder's scope in place of the
    /// present one, and a B-rep element given to it now would go with it.
    bool WouldLoseNewBrepChild() const { return !IsLoaded() && !GetActiveBodyOperation() && !m_bLoadUnderWay; }

    /// With `pzUnloading`, also makes ready, before the clone joins its component, what unloading this
    /// representation's aliases will need.
    OzmCompRepPtr CreateCloneImpl(const OzmComponentPtr& pzComponent, const OzmCompRepCloningPolicy& zPolicy,
                                  std::map<std::uint64_t, std::uint64_t>* pzReferredIdMap,
                                  OzmElementOwnerScope::AliasUnloading* pzUnloading = nullptr);
    OzmCompRepPtr CreateSameTypeCompRep() const;
    void CopyElementsInCompRepFrom(const OzmCompRepPtr& pzSource, OzmElementMap* pzOrgToNew);
    void MoveChildElementsFrom(OzmCompRep& zSource);
    /// Takes the source's attributes, aliases, references and extra elements, and with `bChildren` its child
    /// elements too. What can run out of memory comes before the first change.
    void TakeContentsFrom(OzmCompRep& zSource, bool bChildren);
    /// The steps of MoveCompRepBrepElement.
    struct BrepMove;
    /// The references into the contents stay good, unlike those to the representation itself.
    void MoveToComponent(const OzmComponentPtr& pzComponent);
    /// The references that wait for the unloaded contents.
    std::vector<OzmImportedElementBasePtr> CollectWaitingReferences();
    /// Has them wait for the aliases of the same indices in this representation.
    void AdoptWaitingReferences(const std::vector<OzmImportedElementBasePtr>& zReferences);

    /// Loading and unloading for the library's own use: the undo history stays. Null stands for nothing to do.
    /// `pzBinding`, if given, receives what binding the references did, for TakeBackLoad.
    SharedDataPtr LoadContents(AliasBinding* pzBinding = nullptr);
    /// TransformCompRep of unloaded contents without a body: whole, or not at all.
    void TransformUnloaded(double dZeroTol, const double adTransform[16]);
    /// Does not tell the body operation when there is nothing to load.
    SharedDataPtr LoadContentsIfUnloaded(AliasBinding* pzBinding = nullptr) {
        return IsLoaded() ? nullptr : LoadContents(pzBinding);
    }
    void UnloadContents(SharedDataPtr pzData);
    /// Loading, up to the last call of the body operation.
    SharedDataPtr RebuildContents(AliasBinding* pzBinding);
    /// After a load that failed partway: what it made goes again, and the references that it bound wait once more.
    /// Needs no memory.
    void TakeBackPartLoad(AliasBinding& zBinding) noexcept;
    /// Unloads, as it was before, contents that LoadContents loaded for a while, with no memory needed: the failure of
    /// an edit that loaded them leaves the representation as it found it.
    void TakeBackLoad(const SharedDataPtr& pzData, AliasBinding& zBinding) noexcept;
    /// As TakeBackLoad, for what LoadContentsIfUnloaded answered: nothing when it loaded nothing, or while a body
    /// operation is active, which knows what its own loading left.
    void TakeBackLoadIfMade(const SharedDataPtr& pzData, AliasBinding& zBinding) noexcept;
    /// Unloads into `pzData` contents that were loaded for an edit, once the edit is done. `zUnloading` was made ready
    /// before the edit's first change, so that nothing here needs memory.
    void UnloadAgain(SharedDataPtr pzData, OzmElementOwnerScope::AliasUnloading& zUnloading);
    /// Null for null.
    static std::unique_ptr<OzmCompRepUnloadedDataFactory> CreateFactoryLike(const SharedDataPtr& pzData);
    /// The unloaded or kept data that owns this holder, or null: a holder handed back to us must not get a second
    /// owner.
    SharedDataPtr FindOwnHolder(const OzmCompRepUnloadedData* pzHolder) const;
    static void SerializeForUndo(OzmArchive& ar, SharedDataPtr& pzData);

    CompRepType m_eType = UNKNOWN_TYPE;
    void* m_pBody = nullptr;
    BodyOperation* m_pzBodyOperation = nullptr;

    OzmComponentScope::CompRepRUH::PairRUH m_zOwnerScopeRUH;
    OzmCompRepEquality::CompRepRUH::PairRUH m_zEqualityRUH;
    UserRUH m_zUsersRUH;
    OzmCompRepScope::OwnerRUH::PairRUH m_zChildScopeRUH;

    SharedDataPtr m_pzUnloadedData;  ///< Call PreChange before changing it.
    SharedDataPtr m_pzKeptData;
    bool m_bLoadUnderWay = false;  ///< The holder is rebuilding the contents.
};

}  // namespace ozn
