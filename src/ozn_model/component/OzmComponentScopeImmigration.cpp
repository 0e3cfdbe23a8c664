// Bringing an occurrence tree, with its representations, from one component into another.
#include <algorithm>

#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_model/component/OzmAssemblyAccess.h"

namespace ozn {
namespace {

using ReferredIdMap = std::map<std::uint64_t, std::uint64_t>;

bool st_IsSetOfUnusedCompRep(const std::vector<OzmCompRepPtr>& zReps) {
    return std::all_of(zReps.begin(), zReps.end(),
                       [](const OzmCompRepPtr& pzRep) { return pzRep->GetUsingOccurrenceList().empty(); });
}

/// Returns the representation itself if it could be moved, else its clone.
OzmCompRepPtr st_ImmigrateCompReps(const OzmComponentPtr& pzComponent, const OzmCompRepPtr& pzRep,
                                   const OzmCompRepCloningPolicy* pzPolicy, ReferredIdMap* pzReferredIdMap) try {
    if (!pzRep) return nullptr;
    std::vector<OzmCompRepPtr> zEqualReps;
    pzRep->GetAllEqualCompRep(&zEqualReps);

    if (pzRep->GetUsingOccurrenceList().size() < 2 && st_IsSetOfUnusedCompRep(zEqualReps)) {
        OzmAssemblyAccess::MoveToComponent(*pzRep, pzComponent);
        for (const OzmCompRepPtr& pzEqual : zEqualReps) OzmAssemblyAccess::MoveToComponent(*pzEqual, pzComponent);
        return pzRep;
    }

    OzmCompRepPtr pzClone = pzRep->CreateClone(pzComponent, pzPolicy, pzReferredIdMap);
    for (const OzmCompRepPtr& pzEqual : zEqualReps) {
        ReferredIdMap zUnreported;  // Its indices mean nothing in the first representation.
        pzClone->AddEqualCompRep(pzEqual->CreateClone(pzComponent, pzPolicy, &zUnreported));
    }
    return pzClone;
} catch (...) {
    RethrowLogged("st_ImmigrateCompReps");
}

bool st_IsModelComponent(const OzmModel& zModel, const OzmComponentPtr& pzComponent) {
    return pzComponent && zModel.IsModelComponentForOznInternalUse(pzComponent);
}

}  // namespace

void OzmComponentScope::ImmigrateOccTree(const OzmOccTreePtr& pzOccTree, const OzmCompRepCloningPolicy* pzCloningPolicy,
                                         AliasMap* pzAliasMap) try {
    OZN_ASSERT(!pzOccTree.IsNull());
    const OzmComponentScopePtr pzOldScope = pzOccTree->GetOwnerComponentScope();
    if (pzOldScope == this) return;
    const OzmComponentPtr pzOldOwner = pzOccTree->GetOwnerComponent();
    const OzmComponentPtr pzOwner = GetOwnerComponent();
    OZN_ASSERT(!pzOwner.IsNull());

    ReferredIdMap zReferredIdMap;
    const OzmOccurrencePtr pzRoot = pzOccTree->GetRootOccurrence();
    const OzmCompRepPtr pzOldRep = pzRoot->GetRepresentation();
    const OzmCompRepPtr pzNewRep = st_ImmigrateCompReps(pzOwner, pzOldRep, pzCloningPolicy, &zReferredIdMap);

    if (pzOldScope) {
        pzOccTree->ClearRelationsInElementOwner();
        pzOccTree->m_zOwnerScopeRUH.Detach(false);
        if (pzOldScope->m_pzCurrentOccTree.Lock() == pzOccTree) pzOldScope->StoreCurrentOccTree(nullptr);
    }
    m_zOccTreesRUH.Insert(nullptr, &pzOccTree->m_zOwnerScopeRUH);
    pzOccTree->SetId(IncreaseOccTreeId());
    // The paths of references into the tree lead through its alias.
    if (pzOccTree->GetOccTreeScope()->HasReferredAlias()) pzOccTree->PrepareElementAlias();

    if (pzNewRep != pzOldRep) {
        pzRoot->SetRepresentation(pzNewRep);
        BuildAliasMap(pzOldRep, pzNewRep, &zReferredIdMap, pzAliasMap);
    }

    const OzmModelSession* pzSession = GetModelSessionRawPointer();
    if (const OzmModelPtr pzModel = pzSession ? pzSession->GetModel() : nullptr;
        pzModel && (st_IsModelComponent(*pzModel, pzOldOwner) || st_IsModelComponent(*pzModel, pzOwner))) {
        pzModel->RebuildAttachMap(OzmModel::Misfits::SKIP);  // Another tree may be current now.
    }
} catch (...) {
    RethrowLogged("OzmComponentScope::ImmigrateOccTree");
}

}  // namespace ozn
