// The operations that take a representation's contents elsewhere without copying them.
#include <utility>

#include "ozn/model/archive/OzaCollectObject.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn_model/session/MergeSupport.h"

namespace ozn {
namespace {

/// Returns the elements with all their parts.
std::vector<OzmObjectPtr> st_MoveBrepElements(OzmCompRep& zSource, OzmCompRep& zTarget) {
    std::vector<OzmCompRepChildElementPtr> zElements = zSource.GetChildElementList().Snapshot();
    std::erase_if(zElements, [](const OzmCompRepChildElementPtr& pzChild) { return !pzChild->IsBrepElement(); });
    for (const OzmCompRepChildElementPtr& pzElement : zElements) pzElement->RemoveFromOwnerCompRepScope();
    std::vector<OzmObjectPtr> zReached;
    OzaCollectAllObjectInTopObject({zElements.begin(), zElements.end()}, {}, &zReached);
    for (const OzmCompRepChildElementPtr& pzElement : zElements) zTarget.AddChildElement(pzElement);

    // A generic relation can hold an element that has stayed with its owner.
    std::erase_if(zReached, [&zTarget](const OzmObjectPtr& pzObject) {
        const auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
        const OzmElementOwnerPtr pzOwner = pElement ? pElement->GetElementOwner() : nullptr;
        return pzOwner && pzOwner != &zTarget;
    });
    return zReached;
}

}  // namespace

// ---- References to unloaded contents ----

std::vector<OzmImportedElementBasePtr> OzmCompRep::CollectWaitingReferences() {
    const OzmElementAliasPtr pzAlias = GetElementAlias();
    const OzmElementOwnerPtr pzOwner = GetElementOwner();
    if (IsLoaded() || !pzAlias || !pzOwner) return {};

    const OzmAliasPath zPath = pzAlias->GetAliasPath();
    std::vector<OzmImportedElementBasePtr> zReferences;
    for (const OzmAliasUnloadedList* pzList :
         {GetAliasUnloadedImportedElementBaseList(), pzOwner->GetAliasUnloadedImportedElementBaseList()}) {
        for (OzmImportedElementBase* pReference : *pzList) {
            if (zPath.IsOwnerOf(pReference->GetReferredAliasPath())) zReferences.emplace_back(pReference);
        }
    }
    return zReferences;
}

void OzmCompRep::AdoptWaitingReferences(const std::vector<OzmImportedElementBasePtr>& zReferences) {
    if (zReferences.empty()) return;
    const OzmAliasPath zPath = PrepareElementAlias()->GetAliasPath();
    for (const OzmImportedElementBasePtr& pzReference : zReferences) {
        pzReference->SetUnloadedAlias(pzReference->GetSpecifyingOccurrence(),
                                      zPath.Concatenate(pzReference->GetReferredAliasPath().GetLastValue()), this);
    }
}

// ---- The contents as a whole ----

void OzmCompRep::MoveToComponent(const OzmComponentPtr& pzComponent) {
    const OzmCompRepPtr pzThis = this;
    const std::vector<OzmImportedElementBasePtr> zWaiting = CollectWaitingReferences();
    DetachFromOwnerComponent();
    pzComponent->AddRepresentation(pzThis);
    AdoptWaitingReferences(zWaiting);
}

void OzmCompRep::SwapCompRepContents(OzmCompRepPtr pzTargetCompRep) try {
    OZN_ASSERT(!pzTargetCompRep.IsNull());
    OZN_ASSERT(GetModelSession() == pzTargetCompRep->GetModelSession());
    OZN_ASSERT(GetCompRepType() == pzTargetCompRep->GetCompRepType());
    OZN_REQUIRE(m_eType != BREP_TYPE || (m_pzBodyOperation && m_pzBodyOperation == pzTargetCompRep->m_pzBodyOperation),
                "m_pzBodyOperation != NULL && m_pzBodyOperation == pzTargetCompRep->m_pzBodyOperation");

    const std::vector<OzmImportedElementBasePtr> zWaitingHere = CollectWaitingReferences();
    const std::vector<OzmImportedElementBasePtr> zWaitingThere = pzTargetCompRep->CollectWaitingReferences();
    const OzmCompRepScopePtr pzScope = GetCompRepScope();
    const OzmCompRepScopePtr pzTargetScope = pzTargetCompRep->GetCompRepScope();
    m_zChildScopeRUH.Set(&pzTargetScope->m_zOwnerRUH);
    pzTargetCompRep->m_zChildScopeRUH.Set(&pzScope->m_zOwnerRUH);
    m_pzUnloadedData.swap(pzTargetCompRep->m_pzUnloadedData);
    m_pzKeptData.swap(pzTargetCompRep->m_pzKeptData);

    // The path of a reference leads through the alias of whichever representation has the contents.
    AdoptWaitingReferences(zWaitingThere);
    pzTargetCompRep->AdoptWaitingReferences(zWaitingHere);
    for (OzmCompRep* pRep : {this, pzTargetCompRep.Get()}) {
        if (pRep->GetElementOwner() && pRep->GetCompRepScope()->HasReferredAlias()) pRep->PrepareElementAlias();
    }

    if (m_eType != BREP_TYPE) return;
    void* const pFormerBody = std::exchange(m_pBody, pzTargetCompRep->m_pBody);
    m_pzBodyOperation->OnAttachBody(m_pBody, this);
    pzTargetCompRep->m_pBody = pFormerBody;
    m_pzBodyOperation->OnAttachBody(pFormerBody, pzTargetCompRep);
} catch (...) {
    RethrowLogged("OzmCompRep::SwapCompRepContents");
}

// ---- The elements one by one ----

void OzmCompRep::MoveChildElementsFrom(OzmCompRep& zSource) {
    for (const OzmCompRepChildElementPtr& pzChild : zSource.GetChildElementList().Snapshot()) {
        pzChild->RemoveFromOwnerCompRepScope();
        AddChildElement(pzChild);
    }
    GetChildScope()->TakeOverAliasesFrom(zSource.GetChildScope());
}

void OzmCompRep::MoveElementsInCompRepFrom(const OzmCompRepPtr& pzSource) try {
    OZN_ASSERT(!pzSource.IsNull());
    if (pzSource == this) return;
    LoadContentsIfUnloaded();
    pzSource->LoadContentsIfUnloaded();
    GetChildScope()->MoveAllElementsInElementOwnerFrom(pzSource->GetChildScope());
    if (m_eType == BREP_TYPE || m_eType == POLYGON_TYPE) MoveChildElementsFrom(*pzSource);
} catch (...) {
    RethrowLogged("OzmCompRep::MoveElementsInCompRepFrom");
}

void OzmCompRep::MergeCompRepWith(OzmCompRepPtr* ppzRepToBeDeleted) try {
    OZN_REQUIRE(ppzRepToBeDeleted, "ppzRepToBeDeleted != NULL");
    const OzmCompRepPtr pzOther = *ppzRepToBeDeleted;
    if (pzOther && !pzOther->IsDeletedObject() && pzOther != this) {
        MoveElementsInCompRepFrom(pzOther);
        MoveChildElementsFrom(*pzOther);  // Those that this representation's type has kept out.
        CopyAttrUseFrom(pzOther, false);
        CopyPropertiesFrom(pzOther);
        pzOther->DeleteElement();
    }
    if (!pzOther || pzOther->IsDeletedObject()) ppzRepToBeDeleted->Reset();
} catch (...) {
    RethrowLogged("OzmCompRep::MergeCompRepWith");
}

void OzmCompRep::MoveCompRepBrepElement(OzmCompRepPtr pzTarget, std::vector<OzmObjectPtr>* pzMovedObjects) try {
    OZN_ASSERT(!pzTarget.IsNull());
    const OzmModelSessionPtr pzSourceSession = GetModelSession();
    const OzmModelSessionPtr pzTargetSession = pzTarget->GetModelSession();
    OZN_ASSERT(!pzSourceSession.IsNull() && !pzTargetSession.IsNull());
    LoadContentsIfUnloaded();
    pzTarget->LoadContentsIfUnloaded();

    const std::vector<OzmObjectPtr> zObjects = st_MoveBrepElements(*this, *pzTarget);
    const bool bChangesSession = pzSourceSession != pzTargetSession;
    if (bChangesSession) {
        OzaMergeMaterialColor(pzSourceSession, pzTargetSession);
        OzmHatchingPatternMap zPatternMap;
        OzaMergeHatchingPatternContainer(pzSourceSession, pzTargetSession, zPatternMap);
        RehomeObjects(zObjects, *pzTargetSession, zPatternMap);
        for (const OzmObjectPtr& pzObject : zObjects) {
            if (auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get())) CutRelationsOutOfSession(*pElement);
        }
    }
    pzTarget->GetChildScope()->TakeOverAliasesFrom(GetChildScope());
    // Undoing any step that names a moved object would tear it out of the target.
    if (bChangesSession && !zObjects.empty()) pzSourceSession->GetUndoManager()->Clear();
    ReportMovedObjects(zObjects, pzMovedObjects);
} catch (...) {
    RethrowLogged("OzmCompRep::MoveCompRepBrepElement");
}

}  // namespace ozn
