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
    std::vector<OzmComponentPtr> zComponents;
    CollectAllComponentInModel(&zComponents);

    // The ids are chosen and the prior states recorded before the first component leaves: from then on, running out
    // of memory would leave components of one model tied to those of the other.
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
