#include "ozn/assembly/OzaMoveModel.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

#include "ozn/assembly/OzmAsmInst.h"
#include "ozn/model/archive/OzaCollectObject.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepUnloadedData.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn_model/session/MergeSupport.h"

namespace ozn {
namespace {

using Objects = std::vector<OzmObjectPtr>;

template <class Range>
void st_Append(Objects& zObjects, const Range& zMore) {
    zObjects.insert(zObjects.end(), zMore.begin(), zMore.end());
}

void st_RequireTwoSessions(const OzmModelSessionPtr& pzSource, const OzmModelSessionPtr& pzTarget) {
    OZN_ASSERT(!pzSource.IsNull());
    OZN_ASSERT(!pzTarget.IsNull());
    OZN_ASSERT(pzSource != pzTarget);
}

// ---- Finding what moves ----

/// The bodies and assemblies of the top trees.
Objects st_GetGraphTops(const std::vector<OzmOccTreePtr>& zTopTrees) {
    Objects zTops;
    for (const OzmOccTreePtr& pzTree : zTopTrees) {
        const OzmOccurrencePtr pzRoot = pzTree->GetRootOccurrence();
        if (const OzmBodyPtr pzBody = OzaGetOzmBodyRelatedToOccurrence(pzRoot)) zTops.push_back(pzBody);
        if (const OzmAssemblyPtr pzAssembly = OzaGetOzmAssemblyRelatedToOccurrence(pzRoot)) zTops.push_back(pzAssembly);
    }
    return zTops;
}

/// The objects of the assembly graph that are paired with any of these.
Objects st_GetGraphPartners(const Objects& zObjects) {
    Objects zPartners;
    for (const OzmObjectPtr& pzObject : zObjects) {
        const auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
        if (!pElement || !pElement->HasGenericRUHList()) continue;
        for (auto it = pElement->GetGruhMasterWholeListBegin(); it.GetCurrentRelation(); ++it) {
            const OzmElementPtr pzSlave = *it;
            if (pzSlave->IsKindOf(&classOzmAssembly) || pzSlave->IsKindOf(&classOzmBody) ||
                pzSlave->IsKindOf(&classOzmAsmInst)) {
                zPartners.push_back(pzSlave);
            }
        }
    }
    return zPartners;
}

/// The nodes of the assembly graph that link to these but are not held by them: the assemblies that place these
/// instances, the instances that place these assemblies and bodies, and the nodes that these aliases stand for. A
/// node that lost its pairing is found only this way; left behind, it would tie the two sessions together.
Objects st_GetGraphNeighbours(const Objects& zObjects) {
    Objects zNeighbours;
    for (const OzmObjectPtr& pzObject : zObjects) {
        if (const auto* pAsmInst = OzaDynamicCast<OzmAsmInst>(pzObject.Get())) {
            if (const OzmAssemblyPtr pzParent = pAsmInst->GetParentAssembly()) zNeighbours.push_back(pzParent);
        } else if (const auto* pAssembly = OzaDynamicCast<OzmAssembly>(pzObject.Get())) {
            st_Append(zNeighbours, pAssembly->GetParentAsmInstList());
        } else if (const auto* pBody = OzaDynamicCast<OzmBody>(pzObject.Get())) {
            st_Append(zNeighbours, pBody->GetAsmInstList());
        } else if (const auto* pAlias = OzaDynamicCast<OzmElementAlias>(pzObject.Get())) {
            const OzmElementPtr pzNode = pAlias->GetRegisteredElement();
            if (pzNode && (pzNode->IsKindOf(&classOzmAssembly) || pzNode->IsKindOf(&classOzmBody) ||
                           pzNode->IsKindOf(&classOzmAsmInst))) {
                zNeighbours.push_back(pzNode);
            }
        }
    }
    return zNeighbours;
}

/// All that the top objects hold, followed by the parts of the assembly graph that hang under no top tree, and what
/// they hold in turn.
Objects st_Collect(const Objects& zTops, Objects zStops) {
    Objects zObjects;
    OzaCollectAllObjectInTopObject(zTops, zStops, &zObjects);
    std::unordered_set<const OzmObject*> zSeen;
    for (const Objects* pzObjects : {&zStops, &zObjects}) {
        for (const OzmObjectPtr& pzObject : *pzObjects) zSeen.insert(pzObject.Get());
    }
    Objects zFound = st_GetGraphPartners(zObjects);
    st_Append(zFound, st_GetGraphNeighbours(zObjects));
    st_Append(zStops, zObjects);
    for (;;) {
        std::erase_if(zFound, [&](const OzmObjectPtr& pz) { return zSeen.contains(pz.Get()); });
        if (zFound.empty()) return zObjects;
        Objects zRest;
        OzaCollectAllObjectInTopObject(zFound, zStops, &zRest);
        for (const OzmObjectPtr& pzObject : zRest) zSeen.insert(pzObject.Get());
        for (const OzmObjectPtr& pzObject : zFound) zSeen.insert(pzObject.Get());
        st_Append(zObjects, zRest);
        st_Append(zStops, zRest);
        zFound = st_GetGraphNeighbours(zRest);
    }
}

/// The placements of the model's top trees under its own root, with the occurrences that they place there.
Objects st_GetTopPlacements(OzmModel& zModel) {
    Objects zPlacements;
    const OzmOccTreePtr pzCurrent = zModel.GetCurrentOccTree();
    if (!pzCurrent) return zPlacements;
    for (const OzmOccInstPtr& pzInst : pzCurrent->GetRootOccurrence()->GetChildOccInstList()) {
        zPlacements.push_back(pzInst);
        if (const OzmOccurrencePtr pzChild = pzInst->GetChildOccurrence()) zPlacements.push_back(pzChild);
    }
    return zPlacements;
}

/// What leaves a model whose own component stays. Everything else that leaves is held by these.
Objects st_GetLeavingObjects(OzmModel& zModel, const std::vector<OzmOccTreePtr>& zTopTrees) {
    const OzmComponentPtr pzModelComponent = zModel.GetModelComponentForNoxInternalUse();
    std::vector<OzmComponentPtr> zComponents;
    zModel.CollectAllComponentInModel(&zComponents);

    Objects zLeaving;
    st_Append(zLeaving, pzModelComponent->GetAttributeList());
    st_Append(zLeaving, pzModelComponent->GetExtraElementList());
    st_Append(zLeaving, zComponents);
    st_Append(zLeaving, st_GetGraphTops(zTopTrees));
    return zLeaving;
}

/// An unloaded representation names patterns by their ids in the source. Where the move gives a pattern another id,
/// it has to be loaded for its values to be rewritten, and is unloaded again once they are.
class ReloadedRepresentations {
public:
    ReloadedRepresentations(const OzmModel& zModel, const OzmHatchingPatternMap& zPatternMap) {
        const bool bRenumbered = std::ranges::any_of(
            zPatternMap, [](const auto& zEntry) { return zEntry.first->GetId() != zEntry.second->GetId(); });
        if (!bRenumbered) return;
        std::vector<OzmComponentPtr> zComponents;
        zModel.CollectAllComponentInModel(&zComponents);
        for (const OzmComponentPtr& pzComponent : zComponents) {
            for (const OzmCompRepPtr& pzRep : pzComponent->GetCompRepList()) {
                if (pzRep->IsLoaded()) continue;
                OzmCompRep::UnloadedDataPtr pzHolder;
                pzRep->LoadTemporaryFile(&pzHolder);
                m_zReps.emplace_back(pzRep, pzHolder ? pzHolder->CreateSameTypeFactory() : nullptr);
            }
        }
    }

    void UnloadAgain() {
        for (const auto& [pzRep, pzFactory] : m_zReps) {
            if (pzFactory) pzRep->UnloadToTemporaryFile(pzFactory.get());
        }
    }

private:
    std::vector<std::pair<OzmCompRepPtr, std::unique_ptr<OzmCompRepUnloadedDataFactory>>> m_zReps;
};

// ---- Parting what stays from what has moved ----
// A link that remained would let an edit, an undo or the end of either session reach into the other.

/// Tells what has left, or has been made in the target, from what stays. It knows what leaves before the objects
/// change their family, so that what stays is parted from it before anything that needs memory: a failure after that
/// leaves each session holding only its own.
class Parting {
public:
    Parting(const Objects& zMoving, const OzmObjectFamily* pTarget) : m_pTarget(pTarget) {
        m_zMoving.reserve(zMoving.size());
        for (const OzmObjectPtr& pzObject : zMoving) m_zMoving.push_back(pzObject.Get());
        std::ranges::sort(m_zMoving);
    }

    /// A reference that stays but whose target has left is noted in `zStranded`, which has room for it: it goes once
    /// every link is cut, as it would with its target's alias.
    void CutLinksOfStayingObject(OzmObject* pObject, Objects& zStranded) const {
        if (auto* pElement = OzaDynamicCast<OzmElement>(pObject)) CutRelations(*pElement);

        if (auto* pOccurrence = OzaDynamicCast<OzmOccurrence>(pObject)) {
            CutLinksOfOccurrence(*pOccurrence);
        } else if (const auto* pRep = OzaDynamicCast<OzmCompRep>(pObject)) {
            while (const OzmOccurrencePtr pzUser = FindParted(pRep->GetUsingOccurrenceList())) {
                pzUser->SetRepresentationWithoutConfigureForNoxInternalUse(nullptr);
            }
        } else if (auto* pReference = OzaDynamicCast<OzmImportedElementBase>(pObject)) {
            const OzmElementAliasPtr pzAlias = pReference->GetReferredElementAlias();
            if (pzAlias ? IsParted(pzAlias) : IsParted(pReference->GetReferredAliasPath().GetRootElement())) {
                pReference->ForgetAliasForOznInternalUse();
                zStranded.emplace_back(pReference);
            }
        } else if (const auto* pAlias = OzaDynamicCast<OzmElementAlias>(pObject)) {
            while (const OzmImportedElementBasePtr pzReference = FindParted(pAlias->GetElementReferenceList())) {
                pzReference->DeleteElement();
            }
        }
    }

private:
    template <class T>
    bool IsParted(const OzmSmartPtr<T>& pzOther) const {
        return pzOther && (pzOther->GetObjectFamily() == m_pTarget ||
                           std::ranges::binary_search(m_zMoving, static_cast<const OzmObject*>(pzOther.Get())));
    }

    /// The first item of the list that is parted. Each cut leaves the list, so the callers look again rather than copy
    /// the list: by now the move is under way, and a copy that could not be made would leave the sessions tied
    /// together.
    template <class List>
    typename List::value_type FindParted(const List& zList) const {
        for (const auto& pzItem : zList) {
            if (IsParted(pzItem)) return pzItem;
        }
        return nullptr;
    }

    void CutLinksOfOccurrence(OzmOccurrence& zOccurrence) const {
        if (IsParted(zOccurrence.GetRepresentation())) {
            zOccurrence.SetRepresentationWithoutConfigureForNoxInternalUse(nullptr);
        }
        if (const OzmOccInstPtr pzPlacing = zOccurrence.GetParentOccInst();
            pzPlacing && IsParted(zOccurrence.GetBaseOccurrence())) {
            pzPlacing->DeleteElement();
        }
    }

    /// Walks on past each relation before it goes, for the same reason.
    void CutRelations(OzmElement& zElement) const {
        if (!zElement.HasGenericRUHList()) return;
        for (auto it = zElement.GetGruhWholeListBegin(); it.GetCurrentRelation();) {
            const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
            const bool bParted = IsParted(*it);
            const std::int32_t iCode = it.GetCurrentMeaningCode();
            ++it;
            if (!bParted) continue;
            const OzmElementPtr pzMaster = zRelation.GetMasterElement(), pzSlave = zRelation.GetSlaveElement();
            pzMaster->RemoveGruhPair(pzSlave, iCode);
        }
    }

    const OzmObjectFamily* m_pTarget;
    std::vector<const OzmObject*> m_zMoving;  // Sorted.
};

/// The model's own component and its references have copied values that name the source's patterns.
void st_ReplaceCopiedPatterns(OzmModelSession& zTarget, const OzmHatchingPatternMap& zPatternMap) {
    const OzmComponentPtr pzComponent = zTarget.GetModelComponentForNoxInternalUse();
    OzaOverWriteHatchingPatternProperty(pzComponent, zTarget.GetObjectFamily(), zPatternMap);
    for (const OzmImportedElementBasePtr& pzReference : pzComponent->GetImportedElementBaseList()) {
        OzaOverWriteHatchingPatternProperty(pzReference, zTarget.GetObjectFamily(), zPatternMap);
    }
}

/// Leaves both sessions' changes unrecorded while it lives. The source's history goes with the move, and of the target
/// only what joins it, or was made in it by the move, is touched, all of which joins as created.
class UnrecordedSessions {
public:
    UnrecordedSessions(OzmModelSession& zSource, OzmModelSession& zTarget)
        : m_zSource(*zSource.GetUndoManager()),
          m_zTarget(*zTarget.GetUndoManager()),
          m_bSource(m_zSource.IsSetMemorize()),
          m_bTarget(m_zTarget.IsSetMemorize()) {
        m_zSource.SetMemorize(false);
        m_zTarget.SetMemorize(false);
    }
    UnrecordedSessions(const UnrecordedSessions&) = delete;
    UnrecordedSessions& operator=(const UnrecordedSessions&) = delete;
    ~UnrecordedSessions() {
        m_zSource.SetMemorize(m_bSource);
        m_zTarget.SetMemorize(m_bTarget);
    }

private:
    OzmUndoManager &m_zSource, &m_zTarget;
    bool m_bSource, m_bTarget;
};

/// Returns the objects that have joined the target.
Objects st_MoveComponents(const OzmModelSessionPtr& pzSource, const OzmModelSessionPtr& pzTarget, bool& bUnderWay) {
    const OzmModelPtr pzSourceModel = pzSource->GetModel();
    OzmHatchingPatternMap zPatternMap;
    OzaMergeHatchingPatternContainer(pzSource, pzTarget, zPatternMap);
    ReloadedRepresentations zReloaded(*pzSourceModel, zPatternMap);
    std::vector<OzmOccTreePtr> zTopTrees;
    pzSourceModel->CollectTopComponentOccTree(&zTopTrees);
    const Objects zLeaving = st_GetLeavingObjects(*pzSourceModel, zTopTrees);

    // Collected while nothing has changed yet, so that running out of memory here leaves both sessions as they were.
    // The placements of the top trees are about to go, and are neither entered nor listed: through them the model's
    // own tree would reach what leaves.
    Objects zStops = st_GetTopPlacements(*pzSourceModel);
    const std::size_t nPlacements = zStops.size();
    Objects zStaying;
    st_Append(zStops, zLeaving);
    OzaCollectAllObjectInTopObject({pzSourceModel}, zStops, &zStaying);
    zStops.resize(nPlacements);
    st_Append(zStops, zStaying);
    Objects zMoved = st_Collect(zLeaving, std::move(zStops));
    std::erase_if(zMoved, [&](const OzmObjectPtr& pz) { return pz->GetObjectFamily() == pzTarget->GetObjectFamily(); });
    // Made while nothing has changed yet, as is the room for the references that the move strands.
    const Parting zParting(zMoved, pzTarget->GetObjectFamily());
    Objects zStranded;
    const auto nReferences = std::ranges::count_if(
        zStaying, [](const OzmObjectPtr& pz) { return OzaDynamicCast<OzmImportedElementBase>(pz.Get()) != nullptr; });
    zStranded.reserve(static_cast<std::size_t>(nReferences));

    bUnderWay = true;
    for (const OzmOccTreePtr& pzTree : zTopTrees) pzSourceModel->DetachOccTree(pzTree);
    pzSourceModel->MoveComponentForOznInternalUse(pzTarget->GetModel());
    // What the move deleted on the way stays where it was; what it made belongs to the target already.
    const auto isDeleted = [](const OzmObjectPtr& pz) {
        return OzaDynamicCast<OzmElement>(pz.Get()) && pz->IsDeletedObject();
    };
    std::erase_if(zMoved, isDeleted);
    std::erase_if(zStaying, isDeleted);

    {
        // Unrecorded, so that no record needs memory.
        const UnrecordedSessions zUnrecorded(*pzSource, *pzTarget);
        for (const OzmObjectPtr& pzObject : zStaying) zParting.CutLinksOfStayingObject(pzObject.Get(), zStranded);
        // Bound to nothing now, these references go as they would have gone with their target's alias.
        for (const OzmObjectPtr& pzReference : zStranded) static_cast<OzmElement&>(*pzReference).DeleteElement();
    }

    OzaMergeMaterialColor(pzSource, pzTarget);
    st_ReplaceCopiedPatterns(*pzTarget, zPatternMap);
    RehomeObjects(zMoved, *pzTarget, zPatternMap);
    // Once the trees belong to the target, what places them there is made in the target's own session.
    for (const OzmOccTreePtr& pzTree : zTopTrees) pzTarget->AttachOccTree(pzTree);
    zReloaded.UnloadAgain();
    return zMoved;
}

}  // namespace

void OzaMoveModelToExistingModel(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget,
                                 std::vector<OzmObjectPtr>* pzMovedObjects) try {
    st_RequireTwoSessions(pzSource, pzTarget);
    bool bUnderWay = false;
    Objects zMoved;
    try {
        zMoved = st_MoveComponents(pzSource, pzTarget, bUnderWay);
    } catch (...) {
        // The source's history goes as it would have gone with the move: parts of the move were not recorded.
        if (bUnderWay) pzSource->GetUndoManager()->Clear();
        throw;
    }
    pzSource->GetUndoManager()->Clear();
    OzaMergeModelAttachedFile(pzSource, pzTarget);
    ReportMovedObjects(zMoved, pzMovedObjects);
} catch (...) {
    RethrowLogged("OzaMoveModelToExistingModel");
}

void OzaMoveModelToNewModel(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget,
                            std::vector<OzmObjectPtr>* pzMovedObjects) try {
    st_RequireTwoSessions(pzSource, pzTarget);
    const OzmModelPtr pzModel = pzSource->GetModel();
    std::vector<OzmOccTreePtr> zTopTrees;
    pzModel->CollectTopComponentOccTree(&zTopTrees);
    Objects zMoved{pzModel};
    st_Append(zMoved, st_GetGraphTops(std::exchange(zTopTrees, {})));
    zMoved = st_Collect(zMoved, {});
    zMoved.erase(zMoved.begin());

    pzTarget->SetModelForOznInternalUse(pzModel);
    // Switching undo off drops the history, and is what lets the source take another model.
    OzmUndoManager& zSourceUndo = *pzSource->GetUndoManager();
    const OzuScopeExit zRestoreUndo(
        [&zSourceUndo, bEnabled = zSourceUndo.IsEnable()] { zSourceUndo.Enable(bEnabled); });
    zSourceUndo.Enable(false);
    pzModel->SetObjectFamily(pzTarget->GetObjectFamily());

    OzaMergeMaterialColor(pzSource, pzTarget);
    std::vector<OzmHatchingPatternPtr> zPatterns;
    pzModel->GetHatchingPatternContainer().GetAllHatchingPattern(&zPatterns);
    for (const OzmHatchingPatternPtr& pzPattern : zPatterns)
        pzPattern->SetModelSessionForOznInternalUse(pzTarget.Get());
    // The values still find their patterns through the source, so that has to keep the model until now.
    RehomeObjects(zMoved, *pzTarget, {});
    pzSource->SetModelForOznInternalUse(OzaCreateObject<OzmModel>(pzSource->GetObjectFamily()));

    OzaMergeModelAttachedFile(pzSource, pzTarget);
    ReportMovedObjects(zMoved, pzMovedObjects);
} catch (...) {
    RethrowLogged("OzaMoveModelToNewModel");
}

}  // namespace ozn
