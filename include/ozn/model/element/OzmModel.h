#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/component/OzmComponentType.h"
#include "ozn/model/hatching/OzmHatchingPatternContainer.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/object/OzmWeakPtr.h"
#include "ozn/model/relation/OzmRUH1ToN.h"

namespace ozn {

/// The persistent root of a session's model. It numbers its components from 1 and keeps them alive.
class OZN_API OzmModel : public OzmObject {
    OZM_DECLARE_CLASS(OzmModel, OzmObject);

public:
    using ComponentRUH = OzmRUH1ToN<OzmSmartPtr<OzmModel, 0>, OzmSmartPtr<OzmComponent, 1>>;

    OzmModel();

    /// True while there is no component.
    bool IsDeletedObject() const override { return !m_zComponentsRUH.IsPairSet(); }
    /// Deletes the components, last first, and the hatching patterns. Both numberings start again.
    void DeleteElement();

    OzmComponentPtr CreateComponent(OzmComponentType eType);
    /// The component leaves its former model. It keeps its id, unless it has none or a component here has it.
    void AttachComponent(const OzmComponentPtr& pzAttachedComp);
    /// Returns the number of components, the model's own aside. `pzComponents`, if given, is set to them.
    std::int32_t CollectAllComponentInModel(std::vector<OzmComponentPtr>* pzComponents) const;
    /// The component of id 0, which carries the model's own attributes and properties and its current occurrence tree.
    /// It is made on first use, with one representation and one tree.
    OzmComponentPtr GetModelComponentForNoxInternalUse();
    bool IsModelComponentForOznInternalUse(const OzmComponentPtr& pzComponent) const;

    /// The tree of the model's own component under whose root the top assemblies hang. Null once it has no tree.
    OzmOccTreePtr GetCurrentOccTree();
    /// The tree must be one of that component's. Null selects its first.
    void SetCurrentOccTree(const OzmOccTreePtr& pzOccTree);
    /// Places a tree under the root of the current tree, unless it is attached already.
    void AttachOccTree(const OzmOccTreePtr& pzOccTree);
    /// Deletes that placement, if there is one.
    void DetachOccTree(const OzmOccTreePtr& pzOccTree);
    /// The instance that places an attached tree; null for any other tree.
    OzmOccInstPtr GetModelTopOccInstFor(const OzmOccTreePtr& pzOccTree);
    /// Returns the number of attached trees. `pzOccTrees`, if given, is set to the trees placed under the current root,
    /// in order, and then those are counted.
    std::int32_t CollectTopComponentOccTree(std::vector<OzmOccTreePtr>* pzOccTrees);
    /// Has every tree that is placed under the current root count as attached. Fails for a child that places no tree.
    void RecreateAttachOccTreeDataForNoxInternalUse();

    const OzmHatchingPatternContainer& GetHatchingPatternContainer() const { return m_zHatchingPatterns; }
    /// Announces a change of the model. Call it again for each undo step.
    OzmHatchingPatternContainer* ModifyHatchingPatternContainer();

    /// Takes over the content of another model of the same session.
    void CopyModelContentsFromForInternalUse(OzmModelPtr pzModel);
    /// Gives the components to another model, where one whose id is taken gets a new one. The model's own component
    /// stays: its attributes and extra elements move, and its properties and references are copied. The objects keep
    /// their session; OzaMoveModelToExistingModel does the whole job.
    void MoveComponentForOznInternalUse(OzmModelPtr pzTargetModel);

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;

protected:
    ~OzmModel() override;

    /// Undo restores a model in place. It has the objects that the model is linked to appended to a list, which keeps
    /// them alive, and then has those links cut.
    virtual void OnGetRelations(std::list<OzmObjectPtr>& zRelated);
    virtual void OnDeleteRelations();

private:
    friend class OzmComponentScope;
    friend class OzmModelSession;
    friend class OzmOccTree;
    friend class OzmOccurrence;
    friend class OzmOpMemento;

    /// The instances are not counted. The late release of a deleted one would begin an undo step with a smart-pointer
    /// deletion, and so have the caller's next edits undone together with the step before.
    using AttachMap = std::map<OzmOccTreePtr, OzmWeakPtr<OzmOccInst>>;
    /// What to do about a child of the current root that places no tree.
    enum class Misfits { FAIL, SKIP };

    /// Null when there is none.
    OzmComponentPtr LookupComponentByID(std::int32_t iId) const;
    ComponentRUH& GetCompRuhList() { return m_zComponentsRUH; }
    void SetLastComponentId(std::int32_t iId);
    /// After a load: gives each component whose id an earlier one holds a fresh one.
    void RenumberSharedComponentIds();
    static void MoveModelComponentContents(OzmComponent& zSource, OzmComponent& zTarget);

    /// Creates nothing. Until one succeeds, the index counts as stale, and its next use rebuilds it.
    void RebuildAttachMap(Misfits eMisfits);
    /// The placement of the tree under the current root that a rebuilt index would name (the last one), or null.
    /// Creates nothing.
    OzmOccInstPtr FindPlacementUnderRoot(const OzmOccTreePtr& pzOccTree) const;
    /// For a loaded document: fails if a tree places itself, however far down.
    void RefuseSelfContainingTrees();
    /// The placement `pzInst` of `pzFormer` places `pzNew` now.
    void FollowReplacedBase(const OzmOccTreePtr& pzFormer, const OzmOccTreePtr& pzNew, const OzmOccInstPtr& pzInst);
    void RefreshAttachMap() {
        if (m_bAttachMapStale) RebuildAttachMap(Misfits::SKIP);
    }
    /// The tree has been deleted.
    void ForgetOccTree(const OzmOccTreePtr& pzOccTree, const OzmComponentPtr& pzFormerOwner) noexcept;

    void GetRelations(std::list<OzmObjectPtr>& zRelated) { OnGetRelations(zRelated); }
    void DeleteRelations() { OnDeleteRelations(); }

    /// These two are for archives whose root is not a model. Loading leaves the present patterns in place.
    ///@{
    void SerializeHatchingPatterns(OzmArchive& ar);
    void SerializeHatchingPatternsAsSymbol(OzmArchive& ar, const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable);
    ///@}

    std::int32_t m_nLastComponentId = 0;
    OzmHatchingPatternContainer m_zHatchingPatterns;
    ComponentRUH m_zComponentsRUH;
    AttachMap m_zAttachMap;  ///< Neither stored nor undone, but rebuilt.
    bool m_bAttachMapStale = false;
};

}  // namespace ozn
