/*
 * Creates, adopts, finds and lists a model's components and gives them their ids. New ids follow
 * m_nLastComponentId, which adopting a component with a higher id also raises. One id is reserved
 * for the model's own component, which is made on first request and left out of the collected
 * lists.
 */
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn_model/object/OzmPrivateFuncs.h"
#include "ozn_model/undo/OzmDerivedStateScope.h"

namespace ozn {

// The attach map code looks this component up with a literal 0, so the two must change together.
constexpr std::int32_t kModelComponentId = 0;

void OzmModel::SetLastComponentId(std::int32_t iId) {
    PreChange();
    m_nLastComponentId = iId;
}

OzmComponentPtr OzmModel::CreateComponent(OzmComponentType eType) try {
    OZN_ASSERT(eType != OZM_COMPONENT_TYPE_UNKNOWN);
    OzmComponentPtr pzComponent = OzaCreateObject<OzmComponent>(GetObjectFamily());
    // The counter moves on before the component joins, so a failure in between can waste an id but
    // not give it out twice.
    SetLastComponentId(OzaNextId(m_nLastComponentId));
    pzComponent->SetComponentID(m_nLastComponentId);
    pzComponent->SetComponentTypeForInternaluse(eType);
    m_zComponentsRUH.Insert(nullptr, &pzComponent->m_zOwnerModelRUH);
    return pzComponent;
} catch (...) {
    RethrowLogged("OzmModel::CreateComponent");
}

void OzmModel::AttachComponent(const OzmComponentPtr& pzAttachedComp) try {
    OZN_ASSERT(!pzAttachedComp.IsNull());
    const std::int32_t iId = pzAttachedComp->GetComponentID();
    // Without an id the component would count as deleted, and two of one id would share a symbol in archives.
    const OzmComponentPtr pzNamesake = LookupComponentByID(iId);
    // Must be settled before the insertion, after which the look-up could find the attached
    // component itself. The model's own component keeps id 0 when attached again, while another
    // one with id 0 is renumbered.
    const bool bRenumber = iId < 0 || (pzNamesake && (iId != kModelComponentId || pzNamesake != pzAttachedComp));
    m_zComponentsRUH.Insert(nullptr, &pzAttachedComp->m_zOwnerModelRUH);
    if (bRenumber) {
        SetLastComponentId(OzaNextId(m_nLastComponentId));
        pzAttachedComp->SetComponentID(m_nLastComponentId);
    } else if (iId > m_nLastComponentId) {
        // With a counter at 7, a free id 12 is kept and raises the counter to 12; a free id 5 is
        // kept and leaves it at 7.
        SetLastComponentId(iId);
    }
} catch (...) {
    RethrowLogged("OzmModel::AttachComponent");
}

OzmComponentPtr OzmModel::LookupComponentByID(std::int32_t iId) const {
    for (const OzmComponentPtr& pzComponent : m_zComponentsRUH) {
        if (pzComponent->GetComponentID() == iId) return pzComponent;
    }
    return nullptr;
}

OzmComponentPtr OzmModel::GetModelComponentForNoxInternalUse() try {
    if (OzmComponentPtr pzFound = LookupComponentByID(kModelComponentId)) return pzFound;

    // Made on first use, from nothing the caller chose: no step of the caller's, as for other state built by reads.
    const OzmDerivedStateScope zDerived(*this);
    OzmComponentPtr pzComponent = OzaCreateObject<OzmComponent>(GetObjectFamily());
    pzComponent->SetComponentID(kModelComponentId);
    // RenumberSharedComponentIds knows the model's own component by id 0 together with this type,
    // so both have to be set.
    pzComponent->SetComponentTypeForInternaluse(OZM_COMPONENT_TYPE_MODEL);
    // Whole before it joins: a failure on the way leaves the model without it, as before the read.
    const OzmCompRepPtr pzRep = OzaCreateObject<OzmCompRep>(GetObjectFamily());
    pzComponent->AddRepresentation(pzRep);
    pzComponent->CreateOccTree(pzRep);
    // Goes in ahead of the first component, and leaves the id counter alone.
    m_zComponentsRUH.Insert(m_zComponentsRUH.GetFirstRUH(), &pzComponent->m_zOwnerModelRUH);
    return pzComponent;
} catch (...) {
    RethrowLogged("OzmModel::GetModelComponentForNoxInternalUse");
}

bool OzmModel::IsModelComponentForOznInternalUse(const OzmComponentPtr& pzComponent) const {
    OZN_ASSERT(!pzComponent.IsNull());
    // Looks at the id only, so the own component of another model passes too.
    return pzComponent->GetComponentID() == kModelComponentId;
}

std::int32_t OzmModel::CollectAllComponentInModel(std::vector<OzmComponentPtr>* pzComponents) const try {
    if (!pzComponents) {
        // Counts without filling a list: four components, one of them the model's own, give 3.
        return static_cast<std::int32_t>(m_zComponentsRUH.GetCount()) -
               (LookupComponentByID(kModelComponentId) ? 1 : 0);
    }
    *pzComponents = m_zComponentsRUH.Snapshot();
    std::erase_if(*pzComponents, [this](const OzmComponentPtr& pz) { return IsModelComponentForOznInternalUse(pz); });
    return static_cast<std::int32_t>(pzComponents->size());
} catch (...) {
    RethrowLogged("OzmModel::CollectAllComponentInModel");
}

}  // namespace ozn
