// The operations that take a representation's contents elsewhere without copying them.
#include <unordered_set>
#include <utility>
#include <vector>

#include "ozn/model/archive/OzaCollectObject.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/model/representation/OzmCompRepVisitor.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/error/OzuErrorLog.h"
#include "ozn_model/representation/OzmUnrecordedScope.h"
#include "ozn_model/session/MergeSupport.h"

namespace ozn {
namespace {

std::vector<OzmCompRepChildElementPtr> st_CollectBrepElements(OzmCompRep& zSource) {
    std::vector<OzmCompRepChildElementPtr> zElements = zSource.GetChildElementList().Snapshot();
    std::erase_if(zElements, [](const OzmCompRepChildElementPtr& pzChild) { return !pzChild->IsBrepElement(); });
    return zElements;
}

/// The elements that go with the B-rep elements, in the order in which they are reached, found while this
/// representation still holds them all. What the representation holds beside them stays, and is not entered.
std::vector<OzmElement*> st_CollectMovingElements(OzmCompRep& zSource, const OzmElementOwnerScope& zScope,
                                                  const std::vector<OzmCompRepChildElementPtr>& zElements) {
    std::vector<OzmObjectPtr> zStops{OzmObjectPtr(&zSource), OzmObjectPtr(const_cast<OzmElementOwnerScope*>(&zScope))};
    for (const OzmCompRepChildElementPtr& pzChild : zSource.GetChildElementList()) {
        if (!pzChild->IsBrepElement()) zStops.emplace_back(pzChild.Get());
    }
    for (const auto& pzAttribute : zScope.GetAttributeList()) zStops.emplace_back(pzAttribute.Get());
    for (const auto& pzReference : zScope.GetImportedElementBaseList()) zStops.emplace_back(pzReference.Get());
    for (const auto& pzExtra : zScope.GetExtraElementList()) zStops.emplace_back(pzExtra.Get());

    std::vector<OzmObjectPtr> zReached;
    OzaCollectAllObjectInTopObject({zElements.begin(), zElements.end()}, zStops, &zReached);
    std::vector<OzmElement*> zMoving;
    for (const OzmObjectPtr& pzObject : zReached) {
        auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
        if (pElement && pElement->GetElementOwner() == &zSource) zMoving.push_back(pElement);
    }
    return zMoving;
}

/// Calls `visit` with the element at the other end of each of the element's generic relations.
template <class Visit>
void st_ForEachRelated(OzmElement& zElement, Visit visit) {
    if (!zElement.HasGenericRUHList()) return;
    for (auto it = zElement.GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) visit(*it);
}

/// A generic relation cannot join two sessions. The attributes of the representation that are linked to moving
/// elements alone describe nothing that stays, so they come along; any other link to what stays would be lost, and so
/// the move is refused before it has changed anything.
std::vector<OzmAttributePtr> st_CollectAttributesToTakeAlong(const OzmCompRep& zSource,
                                                             const std::vector<OzmElement*>& zMoving) {
    const std::unordered_set<const OzmElement*> zIsMoving(zMoving.begin(), zMoving.end());
    const auto isMoving = [&zIsMoving](const OzmElementPtr& pzOther) { return zIsMoving.contains(pzOther.Get()); };
    std::vector<OzmAttributePtr> zTaken;
    std::unordered_set<const OzmElement*> zSeen;
    for (OzmElement* pElement : zMoving) {
        st_ForEachRelated(*pElement, [&](const OzmElementPtr& pzOther) {
            if (isMoving(pzOther) || zSeen.contains(pzOther.Get())) return;
            OzmAttributePtr pzAttribute = pzOther.DynamicCast<OzmAttribute>();
            bool bDescribesMovingOnly = pzAttribute && pzAttribute->GetElementOwner() == &zSource;
            if (bDescribesMovingOnly) {
                st_ForEachRelated(*pzAttribute, [&](const OzmElementPtr& pzDescribed) {
                    bDescribesMovingOnly = bDescribesMovingOnly && isMoving(pzDescribed);
                });
            }
            OZN_REQUIRE(bDescribesMovingOnly,
                        "a moved element is linked to one that stays, which another session "
                        "cannot reach");
            zSeen.insert(pzOther.Get());
            zTaken.push_back(std::move(pzAttribute));
        });
    }
    return zTaken;
}

/// Records, once each, what numbering an element anew in a representation changes: the element and what it holds.
class RecordVisitor : public OzmCompRepVisitor {
private:
    bool OnElementOperation(OzmElement* pElement) override {
        if (!m_zSeen.insert(pElement).second) return false;
        const bool bNumbered = pElement->IsKindOf(&classOzmCompRepChildElement) ||
                               pElement->IsKindOf(&classOzmPolygonFace) || pElement->GetId() != 0;
        if (bNumbered) pElement->PreChange();
        return true;
    }

    std::unordered_set<const OzmElement*> m_zSeen;
};

bool st_IsRecordingUndo(const OzmObject& zObject) {
    const OzmModelSessionPtr pzSession = zObject.GetModelSession();
    return pzSession && pzSession->GetUndoManager() && pzSession->GetUndoManager()->IsEnable();
}

/// References that are to wait for contents under another representation, each with its path made in advance.
using WaitingPaths = std::vector<std::pair<OzmImportedElementBasePtr, OzmAliasPath>>;

/// The paths under which the references are to wait for contents held by `zRep`, whose alias is made already.
WaitingPaths st_PathsToWait(const OzmCompRep& zRep, const std::vector<OzmImportedElementBasePtr>& zReferences) {
    if (zReferences.empty()) return {};
    const OzmAliasPath zPath = zRep.GetElementAlias()->GetAliasPath();
    WaitingPaths zPaths;
    zPaths.reserve(zReferences.size());
    for (const OzmImportedElementBasePtr& pzReference : zReferences) {
        zPaths.emplace_back(pzReference, zPath.Concatenate(pzReference->GetReferredAliasPath().GetLastValue()));
    }
    return zPaths;
}

/// An alias that an edit makes for a representation before its first change, and takes back if the edit fails before
/// that change. The index that it used is not given out again, as after an alias that is deleted.
class AliasInAdvance {
public:
    explicit AliasInAdvance(OzmCompRep& zRep) : m_zRep(zRep), m_bHad(zRep.GetElementAlias()) {}

    void Make() {
        if (!m_bHad) m_zRep.PrepareElementAlias();
    }

    void TakeBack() noexcept try {
        const OzmElementAliasPtr pzAlias = m_bHad ? nullptr : m_zRep.GetElementAlias();
        if (!pzAlias) return;
        // All of it is recorded; a failure that has cost the history meanwhile must not have this record anew.
        const OzmUnrecordedScope zUnrecorded(m_zRep);
        m_zRep.ClearElementAlias();
        pzAlias->DeleteElement();
    } catch (...) {
        OzuErrorLog::ErrorPush("OzmCompRep::SwapCompRepContents", 0, "an alias left by a failed swap");
    }

private:
    OzmCompRep& m_zRep;
    const bool m_bHad;
};

void st_Wait(OzmCompRep& zRep, const WaitingPaths& zPaths) {
    for (const auto& [pzReference, zPath] : zPaths) {
        pzReference->SetUnloadedAlias(pzReference->GetSpecifyingOccurrence(), zPath, &zRep);
    }
}

/// Leaves out the elements that another owner than the target holds: a generic relation can reach one that has stayed.
void st_KeepThoseOf(std::vector<OzmObjectPtr>& zReached, const OzmCompRep& zTarget) {
    std::erase_if(zReached, [&zTarget](const OzmObjectPtr& pzObject) {
        const auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
        const OzmElementOwnerPtr pzOwner = pElement ? pElement->GetElementOwner() : nullptr;
        return pzOwner && pzOwner != &zTarget;
    });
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
    PrepareElementAlias();
    st_Wait(*this, st_PathsToWait(*this, zReferences));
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
    // What can run out of memory comes before the swap: the records of the four objects that change, and the alias
    // that a representation needs once it holds contents that something refers to. The path of a reference leads
    // through the alias of whichever representation has the contents. An unloaded side without a scope is given
    // none: its contents are in its holder, and an empty scope made here would outlive a failure, and would count as
    // contents of the caller's when the other side is loaded later.
    PreChange();
    pzTargetCompRep->PreChange();
    const auto scopeOf = [](OzmCompRep& zRep) {
        return zRep.IsLoaded() || zRep.m_zChildScopeRUH.IsPairSet() ? zRep.GetCompRepScope() : nullptr;
    };
    const OzmCompRepScopePtr pzScope = scopeOf(*this);
    const OzmCompRepScopePtr pzTargetScope = scopeOf(*pzTargetCompRep);
    if (pzScope) pzScope->PreChange();
    if (pzTargetScope) pzTargetScope->PreChange();
    for (const auto* pzWaiting : {&zWaitingHere, &zWaitingThere}) {
        for (const OzmImportedElementBasePtr& pzReference : *pzWaiting) pzReference->PreChange();
    }
    // Unloaded contents are waited for by path, and the paths follow the contents. The aliases come last, and go again
    // if a path cannot be made.
    AliasInAdvance zAliasHere(*this), zAliasThere(*pzTargetCompRep);
    WaitingPaths zWaitHere, zWaitThere;
    try {
        if (!zWaitingThere.empty() || (GetElementOwner() && pzTargetScope && pzTargetScope->HasReferredAlias())) {
            zAliasHere.Make();
        }
        if (!zWaitingHere.empty() || (pzTargetCompRep->GetElementOwner() && pzScope && pzScope->HasReferredAlias())) {
            zAliasThere.Make();
        }
        zWaitHere = st_PathsToWait(*this, zWaitingThere);
        zWaitThere = st_PathsToWait(*pzTargetCompRep, zWaitingHere);
    } catch (...) {
        zAliasThere.TakeBack();
        zAliasHere.TakeBack();
        throw;
    }

    m_zChildScopeRUH.Set(pzTargetScope ? &pzTargetScope->m_zOwnerRUH : nullptr);
    pzTargetCompRep->m_zChildScopeRUH.Set(pzScope ? &pzScope->m_zOwnerRUH : nullptr);
    m_pzUnloadedData.swap(pzTargetCompRep->m_pzUnloadedData);
    m_pzKeptData.swap(pzTargetCompRep->m_pzKeptData);

    st_Wait(*this, zWaitHere);
    st_Wait(*pzTargetCompRep, zWaitThere);

    if (m_eType != BREP_TYPE) return;
    void* const pFormerBody = std::exchange(m_pBody, pzTargetCompRep->m_pBody);
    m_pzBodyOperation->OnAttachBody(m_pBody, this);
    pzTargetCompRep->m_pBody = pFormerBody;
    m_pzBodyOperation->OnAttachBody(pFormerBody, pzTargetCompRep);
} catch (...) {
    RethrowLogged("OzmCompRep::SwapCompRepContents");
}

// ---- The elements one by one ----

void OzmCompRep::MoveChildElementsFrom(OzmCompRep& zSource) { TakeContentsFrom(zSource, true); }

void OzmCompRep::TakeContentsFrom(OzmCompRep& zSource, bool bChildren) {
    // A scope made here on first use pairs with a recorded representation, and goes again if the preparation fails.
    const bool bHadScope = m_zChildScopeRUH.IsPairSet(), bSourceHadScope = zSource.m_zChildScopeRUH.IsPairSet();
    if (!bHadScope) PreChange();
    if (!bSourceHadScope) zSource.PreChange();
    std::vector<OzmCompRepChildElementPtr> zChildren;
    OzmElementOwnerScope::TakeOver zTakeOver;
    OzmCompRepScopePtr pzScope;
    try {
        pzScope = GetCompRepScope();
        const OzmCompRepScopePtr pzSourceScope = zSource.GetCompRepScope();
        if (bChildren) {
            zChildren = pzSourceScope->GetChildElementList().Snapshot();
            // Taking a child in numbers it and what it holds anew, which undo records.
            if (st_IsRecordingUndo(*this)) {
                RecordVisitor zRecord;
                for (const OzmCompRepChildElementPtr& pzChild : zChildren) zRecord.DoOperation(pzChild.Get());
            }
        }
        zTakeOver = pzScope->PrepareTakeOver(pzSourceScope);
    } catch (...) {
        // Both sides of each link are recorded already. A failure that has cost the history meanwhile would have the
        // taking back record anew, so it goes unrecorded.
        const OzmUnrecordedScope zUnrecorded(*this);
        if (!bHadScope) m_zChildScopeRUH.Set(nullptr);
        if (!bSourceHadScope) zSource.m_zChildScopeRUH.Set(nullptr);
        throw;
    }

    pzScope->TakeOverItems(zTakeOver);
    pzScope->TakeOverPreparedAliases(zTakeOver);
    for (const OzmCompRepChildElementPtr& pzChild : zChildren) {
        if (pzChild->GetOwnerCompRepScope() != zTakeOver.pzSource) continue;
        pzChild->RemoveFromOwnerCompRepScope();
        pzScope->AddChildElement(pzChild);
    }
    pzScope->TakeOverPreparedAliases(zTakeOver);
}

void OzmCompRep::MoveElementsInCompRepFrom(const OzmCompRepPtr& pzSource) try {
    OZN_ASSERT(!pzSource.IsNull());
    if (pzSource == this) return;
    LoadContentsIfUnloaded();
    pzSource->LoadContentsIfUnloaded();
    TakeContentsFrom(*pzSource, m_eType == BREP_TYPE || m_eType == POLYGON_TYPE);
} catch (...) {
    RethrowLogged("OzmCompRep::MoveElementsInCompRepFrom");
}

void OzmCompRep::MergeCompRepWith(OzmCompRepPtr* ppzRepToBeDeleted) try {
    OZN_REQUIRE(ppzRepToBeDeleted, "ppzRepToBeDeleted != NULL");
    const OzmCompRepPtr pzOther = *ppzRepToBeDeleted;
    if (pzOther && !pzOther->IsDeletedObject() && pzOther != this) {
        // The records that deleting the other representation begins with are made first: once its contents have come
        // over, its deletion is not to fail for want of them.
        PreChange();
        pzOther->PreChange();
        if (OzmObject* pOwnerScope = pzOther->m_zOwnerScopeRUH.GetRawPair()) pOwnerScope->PreChange();
        if (OzmObject* pEquality = pzOther->m_zEqualityRUH.GetRawPair()) pEquality->PreChange();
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

    const bool bChangesSession = pzSourceSession != pzTargetSession;
    const std::vector<OzmCompRepChildElementPtr> zElements = st_CollectBrepElements(*this);
    const OzmElementOwnerScopePtr pzScope = GetChildScope();
    const std::vector<OzmAttributePtr> zTaken =
        bChangesSession ? st_CollectAttributesToTakeAlong(*this, st_CollectMovingElements(*this, *pzScope, zElements))
                        : std::vector<OzmAttributePtr>{};

    // Detached first, so that collecting what they reach does not climb back into this representation.
    for (const OzmCompRepChildElementPtr& pzElement : zElements) pzElement->RemoveFromOwnerCompRepScope();
    for (const OzmAttributePtr& pzAttribute : zTaken) pzScope->ReleaseAttribute(pzAttribute);
    std::vector<OzmObjectPtr> zObjects(zElements.begin(), zElements.end());
    zObjects.insert(zObjects.end(), zTaken.begin(), zTaken.end());
    OzaCollectAllObjectInTopObject(std::vector<OzmObjectPtr>(zObjects), {}, &zObjects);
    for (const OzmCompRepChildElementPtr& pzElement : zElements) pzTarget->AddChildElement(pzElement);
    for (const OzmAttributePtr& pzAttribute : zTaken) pzTarget->GetChildScope()->AddAttribute(pzAttribute);
    st_KeepThoseOf(zObjects, *pzTarget);
    if (bChangesSession) {
        OzaMergeMaterialColor(pzSourceSession, pzTargetSession);
        OzmHatchingPatternMap zPatternMap;
        OzaMergeHatchingPatternContainer(pzSourceSession, pzTargetSession, zPatternMap);
        RehomeObjects(zObjects, *pzTargetSession, zPatternMap);
        std::size_t nCut = 0;
        for (const OzmObjectPtr& pzObject : zObjects) {
            if (auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get()))
                nCut += CutRelationsOutOfSession(*pElement);
        }
        // What the check above could not foresee is at least reported.
        if (nCut) {
            OzuErrorLog::ErrorClear("OzmCompRep::MoveCompRepBrepElement", static_cast<std::int32_t>(nCut),
                                    "links to elements left in the other session were cut");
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
