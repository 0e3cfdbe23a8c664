// Giving a model's components to another model.
#include <unordered_set>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/relation/OzmGenericRUHList.h"

namespace ozn {
namespace {

/// The new reference takes the place of the old one for all that lead to that.
void st_ReplaceReference(const OzmImportedElementBasePtr& pzOld, OzmElementOwner& zOwner) {
    const OzmImportedElementBasePtr pzNew =
        pzOld->CreateLikeReferenceForOznInternalUse(zOwner, pzOld->GetSpecifyingOccurrence());
    if (!pzNew) return;
    pzNew->CopyPropertiesFrom(pzOld);
    for (auto it = pzOld->GetGruhSlaveWholeListBegin(); it.GetCurrentRelation(); ++it) {
        const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
        (*it)->InsertGruhPair(pzNew, it.GetCurrentMeaningCode(), zRelation.IsIncRefForMasterElement(),
                              zRelation.IsIncRefForSlaveElement(), pzOld);
    }
    if (const OzmElementAliasPtr pzAlias = pzOld->GetElementAlias()) {
        OzmElementAlias::ReplaceAliasOfElementReference(pzAlias, pzNew->PrepareElementAlias());
    }
}

}  // namespace

void OzmModel::MoveModelComponentContents(OzmComponent& zSource, OzmComponent& zTarget) {
    zTarget.CopyAttrUseFrom(&zSource, false);
    zTarget.CopyPropertiesFrom(&zSource);
    for (const OzmAttributePtr& pzAttribute : zSource.GetAttributeList().Snapshot()) zTarget.AddAttribute(pzAttribute);
    for (const OzmExtraElementPtr& pzExtra : zSource.GetExtraElementList().Snapshot()) zTarget.AddExtraElement(pzExtra);
    zTarget.GetChildScope()->TakeOverAliasesFrom(zSource.GetChildScope());
    for (const OzmImportedElementBasePtr& pzReference : zSource.GetImportedElementBaseList().Snapshot()) {
        st_ReplaceReference(pzReference, zTarget);
    }
}

void OzmModel::MoveComponentForOznInternalUse(OzmModelPtr pzTargetModel) try {
    OZN_ASSERT(!pzTargetModel.IsNull());
    if (pzTargetModel == this) return;
    const OzmComponentPtr pzOwnComponent = GetModelComponentForNoxInternalUse();
    MoveModelComponentContents(*pzOwnComponent, *pzTargetModel->GetModelComponentForNoxInternalUse());

    OzmModel& zTarget = *pzTargetModel;
    std::unordered_set<std::int32_t> zTakenIds;
    for (const OzmComponentPtr& pzComponent : zTarget.m_zComponentsRUH) zTakenIds.insert(pzComponent->GetComponentID());

    std::vector<OzmComponentPtr> zComponents;
    CollectAllComponentInModel(&zComponents);
    for (const OzmComponentPtr& pzComponent : zComponents) {
        pzComponent->m_zOwnerModelRUH.Detach(false);
        const std::int32_t iId = pzComponent->GetComponentID();
        if (zTakenIds.contains(iId)) {
            zTarget.SetLastComponentId(zTarget.m_nLastComponentId + 1);
            pzComponent->SetComponentID(zTarget.m_nLastComponentId);
        } else if (iId > zTarget.m_nLastComponentId) {
            zTarget.SetLastComponentId(iId);
        }
        zTakenIds.insert(pzComponent->GetComponentID());
        zTarget.m_zComponentsRUH.Insert(nullptr, &pzComponent->m_zOwnerModelRUH);
    }
    SetLastComponentId(0);
} catch (...) {
    RethrowLogged("OzmModel::MoveComponentForOznInternalUse");
}

}  // namespace ozn
