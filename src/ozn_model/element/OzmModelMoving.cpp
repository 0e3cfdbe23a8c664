// Giving a model's components to another model.
#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/representation/OzmUnrecordedScope.h"

namespace ozn {
namespace {

using Twins = std::vector<std::pair<const OzmElement*, OzmImportedElementBasePtr>>;

/// The reference that takes the place of this element, or the element itself.
OzmElementPtr st_SuccessorOf(const Twins& zTwins, const OzmElementPtr& pzElement) {
    const auto it = std::ranges::lower_bound(zTwins, pzElement.Get(), std::less<>{}, &Twins::value_type::first);
    if (it != zTwins.end() && it->first == pzElement.Get()) return it->second;
    return pzElement;
}

/// What a failed replacing made in the other model goes again, unrecorded: kept, a new reference would stay bound to
/// what the source holds, and tie the two sessions together. The relations made for it go with it.
void st_TakeBackReferences(const Twins& zTwins, const OzmElementOwner& zOwner) noexcept {
    const OzmUnrecordedScope zUnrecorded(zOwner);
    for (auto it = zTwins.rbegin(); it != zTwins.rend(); ++it) {
        try {
            // What was bound over to the new reference is bound to the old one again first.
            const OzmElementAliasPtr pzNewAlias = it->second->GetElementAlias();
            if (const OzmElementAliasPtr pzOldAlias = it->first->GetElementAlias(); pzNewAlias && pzOldAlias) {
                while (!pzNewAlias->GetElementReferenceList().empty()) {
                    (*pzNewAlias->GetElementReferenceList().begin())->ReplaceAlias(pzOldAlias);
                }
            }
            it->second->DeleteElement();
        } catch (...) {
            ClearCaught("OzmModel::MoveComponentForOznInternalUse", "a reference made in the other model stays");
        }
    }
}

/// The new references take the places of the old ones for all that lead to them and all that they lead to; a relation
/// between two old references joins their successors.
void st_ReplaceReferences(OzmComponent& zSource, OzmElementOwner& zOwner) {
    const std::vector<OzmImportedElementBasePtr> zOld = zSource.GetImportedElementBaseList().Snapshot();
    Twins zTwins;
    zTwins.reserve(zOld.size());
    try {
        for (const OzmImportedElementBasePtr& pzOld : zOld) {
            const OzmImportedElementBasePtr pzNew =
                pzOld->CreateLikeReferenceForOznInternalUse(zOwner, pzOld->GetSpecifyingOccurrence());
            if (!pzNew) continue;
            zTwins.emplace_back(pzOld.Get(), pzNew);
            pzNew->CopyPropertiesFrom(pzOld);
        }
        std::ranges::sort(zTwins, std::less<>{}, &Twins::value_type::first);

        for (const OzmImportedElementBasePtr& pzOld : zOld) {
            const OzmElementPtr pzNew = st_SuccessorOf(zTwins, pzOld);
            if (pzNew == pzOld) continue;
            for (auto it = pzOld->GetGruhSlaveWholeListBegin(); it.GetCurrentRelation(); ++it) {
                const OzmElementPtr pzMaster = *it;
                // A relation from another old reference is made from that side, between the two successors.
                if (st_SuccessorOf(zTwins, pzMaster) != pzMaster) continue;
                const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
                pzMaster->InsertGruhPair(pzNew, it.GetCurrentMeaningCode(), zRelation.IsIncRefForMasterElement(),
                                         zRelation.IsIncRefForSlaveElement(), pzOld);
            }
            for (auto it = pzOld->GetGruhMasterWholeListBegin(); it.GetCurrentRelation(); ++it) {
                const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
                pzNew->AddGruhPair(st_SuccessorOf(zTwins, *it), it.GetCurrentMeaningCode(),
                                   zRelation.IsIncRefForMasterElement(), zRelation.IsIncRefForSlaveElement());
            }
            if (const OzmElementAliasPtr pzAlias = pzOld->GetElementAlias()) {
                OzmElementAlias::ReplaceAliasOfElementReference(pzAlias, pzNew->PrepareElementAlias());
            }
        }
    } catch (...) {
        st_TakeBackReferences(zTwins, zOwner);
        throw;
    }
}

/// The other relations of the model's own component go over to the other model's as its attribute uses do: the far
/// ends move too, and a relation left behind would tie the two sessions together, and then be cut.
void st_CopyOtherRelations(OzmComponent& zSource, OzmComponent& zTarget) {
    const OzmElementPtr pzTarget(&zTarget);
    for (auto it = zSource.GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
        const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
        const bool bMaster = zRelation.GetMasterElement() == &zSource;
        OzmElementPtr pzOther = *it;
        if (!bMaster && pzOther->IsKindOf(&classOzmAttribute)) continue;
        if (pzOther == &zSource) pzOther = pzTarget;
        const OzmElementPtr& pzMaster = bMaster ? pzTarget : pzOther;
        pzMaster->AddGruhPair(bMaster ? pzOther : pzTarget, it.GetCurrentMeaningCode(),
                              zRelation.IsIncRefForMasterElement(), zRelation.IsIncRefForSlaveElement());
    }
}

}  // namespace

void OzmModel::MoveModelComponentContents(OzmComponent& zSource, OzmComponent& zTarget) {
    zTarget.CopyAttrUseFrom(&zSource, false);
    st_CopyOtherRelations(zSource, zTarget);
    zTarget.CopyPropertiesFrom(&zSource);
    for (const OzmAttributePtr& pzAttribute : zSource.GetAttributeList().Snapshot()) zTarget.AddAttribute(pzAttribute);
    for (const OzmExtraElementPtr& pzExtra : zSource.GetExtraElementList().Snapshot()) zTarget.AddExtraElement(pzExtra);
    zTarget.GetChildScope()->TakeOverAliasesFrom(zSource.GetChildScope());
    st_ReplaceReferences(zSource, zTarget);
}

void OzmModel::MoveComponentForOznInternalUse(OzmModelPtr pzTargetModel) try {
    OZN_ASSERT(!pzTargetModel.IsNull());
    if (pzTargetModel == this) return;
    const OzmComponentPtr pzOwnComponent = GetModelComponentForNoxInternalUse();
    const OzmComponentPtr pzTargetComponent = pzTargetModel->GetModelComponentForNoxInternalUse();

    OzmModel& zTarget = *pzTargetModel;
    std::vector<OzmComponentPtr> zComponents;
    CollectAllComponentInModel(&zComponents);

    // The ids are chosen and the prior states recorded before the own component's contents go over and the first
    // component leaves: from then on, running out of memory would leave what the target holds tied to components that
    // the source still has.
    std::unordered_set<std::int32_t> zTakenIds;
    for (const OzmComponentPtr& pzComponent : zTarget.m_zComponentsRUH) zTakenIds.insert(pzComponent->GetComponentID());
    std::vector<std::int32_t> zIds;
    zIds.reserve(zComponents.size());
    std::int32_t nLastId = zTarget.m_nLastComponentId;
    for (const OzmComponentPtr& pzComponent : zComponents) {
        std::int32_t iId = pzComponent->GetComponentID();
        if (zTakenIds.contains(iId)) {
            iId = ++nLastId;
        } else if (iId > nLastId) {
            nLastId = iId;
        }
        zTakenIds.insert(iId);
        zIds.push_back(iId);
    }
    PreChange();
    zTarget.PreChange();
    for (const OzmComponentPtr& pzComponent : zComponents) pzComponent->PreChange();
    pzOwnComponent->PreChange();
    pzTargetComponent->PreChange();
    MoveModelComponentContents(*pzOwnComponent, *pzTargetComponent);

    for (std::size_t i = 0; i < zComponents.size(); ++i) {
        OzmComponent& zComponent = *zComponents[i];
        zComponent.m_zOwnerModelRUH.Detach(false);
        if (zIds[i] != zComponent.GetComponentID()) zComponent.SetComponentID(zIds[i]);
        zTarget.m_zComponentsRUH.Insert(nullptr, &zComponent.m_zOwnerModelRUH);
    }
    if (nLastId != zTarget.m_nLastComponentId) zTarget.SetLastComponentId(nLastId);
    SetLastComponentId(0);
} catch (...) {
    RethrowLogged("OzmModel::MoveComponentForOznInternalUse");
}

}  // namespace ozn
