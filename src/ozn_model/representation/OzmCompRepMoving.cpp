// The operations that take a representation's contents elsewhere without copying them.
#include <algorithm>
#include <optional>
#include <set>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ozn/model/archive/OzaCollectObject.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/brep/topology/OzmBrepLoop.h"
#include "ozn/model/brep/topology/OzmBrepShell.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/hatching/OzmHatchingPatternContainer.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/model/representation/OzmCompRepVisitor.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/error/OzuErrorLog.h"
#include "ozn_model/representation/NumberingRoom.h"
#include "ozn_model/representation/OzmUnrecordedScope.h"
#include "ozn_model/session/MergeSupport.h"
#include "ozn_model/session/OzmFireModelEvent.h"
#include "ozn_utility/error/OutOfMemory.h"

namespace ozn {
namespace {

std::vector<OzmCompRepChildElementPtr> st_CollectBrepElements(OzmCompRep& zSource) {
    std::vector<OzmCompRepChildElementPtr> zElements = zSource.GetChildElementList().Snapshot();
    std::erase_if(zElements, [](const OzmCompRepChildElementPtr& pzChild) { return !pzChild->IsBrepElement(); });
    return zElements;
}

/// What a walk from the B-rep elements must not enter: this representation and what it holds beside them. What is
/// reached then goes with the elements.
std::vector<OzmObjectPtr> st_CollectStops(OzmCompRep& zSource, const OzmElementOwnerScope& zScope) {
    std::vector<OzmObjectPtr> zStops{OzmObjectPtr(&zSource), OzmObjectPtr(const_cast<OzmElementOwnerScope*>(&zScope))};
    for (const OzmCompRepChildElementPtr& pzChild : zSource.GetChildElementList()) {
        if (!pzChild->IsBrepElement()) zStops.emplace_back(pzChild.Get());
    }
    for (const auto& pzAttribute : zScope.GetAttributeList()) zStops.emplace_back(pzAttribute.Get());
    for (const auto& pzReference : zScope.GetImportedElementBaseList()) zStops.emplace_back(pzReference.Get());
    for (const auto& pzExtra : zScope.GetExtraElementList()) zStops.emplace_back(pzExtra.Get());
    return zStops;
}

/// The elements among the reached objects that this representation owns, by address.
std::vector<const OzmElement*> st_ElementsOwnedBy(const OzmCompRep& zSource,
                                                  const std::vector<OzmObjectPtr>& zReached) {
    std::vector<const OzmElement*> zOwned;
    for (const OzmObjectPtr& pzObject : zReached) {
        auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
        if (pElement && pElement->GetElementOwner() == &zSource) zOwned.push_back(pElement);
    }
    return zOwned;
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
                                                             const std::vector<const OzmElement*>& zMoving) {
    const std::unordered_set<const OzmElement*> zIsMoving(zMoving.begin(), zMoving.end());
    const auto isMoving = [&zIsMoving](const OzmElementPtr& pzOther) { return zIsMoving.contains(pzOther.Get()); };
    std::vector<OzmAttributePtr> zTaken;
    std::unordered_set<const OzmElement*> zSeen;
    for (const OzmElement* pElement : zMoving) {
        st_ForEachRelated(*const_cast<OzmElement*>(pElement), [&](const OzmElementPtr& pzOther) {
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

/// Finds, once each, what numbering an element anew in a representation reaches: the element and what it holds. With
/// `bRecord`, records those that the move changes.
class RecordVisitor : public OzmCompRepVisitor {
public:
    explicit RecordVisitor(bool bRecord) : m_bRecord(bRecord) {}
    std::size_t GetReachedCount() const { return m_zSeen.size(); }

private:
    bool OnElementOperation(OzmElement* pElement) override {
        if (!m_zSeen.insert(pElement).second) return false;
        // Shells and loops are not numbered, but change their back net.
        const bool bChanged = pElement->IsKindOf(&classOzmCompRepChildElement) ||
                              pElement->IsKindOf(&classOzmPolygonFace) || pElement->IsKindOf(&classOzmBrepShell) ||
                              pElement->IsKindOf(&classOzmBrepLoop) || pElement->GetId() != 0;
        if (m_bRecord && bChanged) pElement->PreChange();
        return true;
    }

    bool m_bRecord;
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

/// Records the object in its session's undo now, where undo is on, so that the change needs no memory for it later.
void st_RecordAhead(OzmObject& zObject) {
    const OzmModelSessionPtr pzSession = zObject.GetModelSession();
    const OzmUndoManager* pzUndo = pzSession ? pzSession->GetUndoManager() : nullptr;
    if (pzUndo && pzUndo->IsEnable()) zObject.PreChange();
}

/// Whether the move alters the element itself: it joins the target's back net, is numbered there, or is an attribute
/// that changes its scope.
bool st_ChangesWithTheMove(const OzmElement& zElement) {
    return zElement.IsKindOf(&classOzmCompRepChildElement) || zElement.IsKindOf(&classOzmPolygonFace) ||
           zElement.IsKindOf(&classOzmBrepShell) || zElement.IsKindOf(&classOzmBrepLoop) ||
           zElement.IsKindOf(&classOzmAttribute) || zElement.GetId() != 0;
}

/// A value that names a hatching pattern of the source session, with what names the target's pattern instead.
struct PatternRewrite {
    OzmElement* pElement;
    std::int32_t iCode;
    std::optional<OzmPropertyValue> zValue;  ///< None where the pattern is gone.
};

/// The pattern of the target session that stands for `pzPattern`, or null where there is none.
OzmHatchingPatternPtr st_ReplacementOf(const OzmHatchingPatternPtr& pzPattern, const OzmModelSession& zTarget,
                                       const OzmHatchingPatternMap& zPatternMap) {
    if (pzPattern.IsNull() || zPatternMap.empty()) return pzPattern;
    if (const auto it = zPatternMap.find(pzPattern); it != zPatternMap.end()) return it->second;
    return pzPattern->GetModelSession() == &zTarget ? pzPattern : nullptr;
}

std::vector<PatternRewrite> st_PrepareRewrites(const std::vector<OzmObjectPtr>& zObjects,
                                               const OzmModelSession& zTarget,
                                               const OzmHatchingPatternMap& zPatternMap) {
    std::vector<PatternRewrite> zRewrites;
    for (const OzmObjectPtr& pzObject : zObjects) {
        auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
        if (!pElement) continue;
        const OzmPropertyContainer& zValues = *pElement->GetPropertyContainer();
        for (const OzmPropertyValue& zValue : std::span(zValues.GetStoredPropertyBeginForNoxInternalUse(),
                                                        zValues.GetStoredPropertyEndForNoxInternalUse())) {
            if (zValue.GetPropertyMajorType() != OZM_PROPTYPE_HATCHING_PATTERN) continue;
            const OzmHatchingPatternPtr pzNew =
                st_ReplacementOf(zValue.GetHatchingPatternValue(), zTarget, zPatternMap);
            st_RecordAhead(*pElement);
            zRewrites.push_back(
                {pElement, zValue.first(), pzNew ? std::optional(OzmPropertyValue(pzNew)) : std::nullopt});
        }
    }
    return zRewrites;
}

/// A generic relation to an element that neither moves nor lies in the target session.
struct Cut {
    OzmElementPtr pzMaster, pzSlave;
    std::int32_t iCode;
};

std::vector<Cut> st_PrepareCuts(const std::vector<OzmObjectPtr>& zObjects, const OzmObjectFamily* pzTargetFamily) {
    std::unordered_set<const OzmObject*> zMoving;
    for (const OzmObjectPtr& pzObject : zObjects) zMoving.insert(pzObject.Get());
    std::vector<Cut> zCuts;
    for (const OzmObjectPtr& pzObject : zObjects) {
        auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
        if (!pElement || !pElement->HasGenericRUHList()) continue;
        for (auto it = pElement->GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
            if (zMoving.contains((*it).Get()) || (*it)->GetObjectFamily() == pzTargetFamily) continue;
            const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
            zCuts.push_back({zRelation.GetMasterElement(), zRelation.GetSlaveElement(), it.GetCurrentMeaningCode()});
            st_RecordAhead(**it);
        }
    }
    return zCuts;
}

/// Leaves out the elements that will belong to neither representation: a generic relation can reach one that stays.
void st_KeepThoseOf(std::vector<OzmObjectPtr>& zReached, const OzmCompRep& zSource, const OzmCompRep& zTarget) {
    std::erase_if(zReached, [&](const OzmObjectPtr& pzObject) {
        const auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
        const OzmElementOwnerPtr pzOwner = pElement ? pElement->GetElementOwner() : nullptr;
        return pzOwner && pzOwner != &zSource && pzOwner != &zTarget;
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
    std::optional<NumberingRoom> zRoom;
    try {
        pzScope = GetCompRepScope();
        const OzmCompRepScopePtr pzSourceScope = zSource.GetCompRepScope();
        if (bChildren) {
            zChildren = pzSourceScope->GetChildElementList().Snapshot();
            // Taking a child in numbers it and what it holds anew, which undo records. Numbering B-rep elements keeps
            // track of what it reached, in room made here for all of them.
            const bool bBrep =
                std::any_of(zChildren.begin(), zChildren.end(),
                            [](const OzmCompRepChildElementPtr& pzChild) { return pzChild->IsBrepElement(); });
            const bool bRecord = st_IsRecordingUndo(*this);
            if (bRecord || bBrep) {
                RecordVisitor zRecord(bRecord);
                for (const OzmCompRepChildElementPtr& pzChild : zChildren) zRecord.DoOperation(pzChild.Get());
                if (bBrep) zRoom.emplace(zRecord.GetReachedCount());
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

std::vector<OzmPropertyValue> OzmCompRep::PrepareValuesToMerge(const OzmCompRep& zOther) {
    const OzmPropertyContainer* pzSource = zOther.GetPropertyContainer();
    std::set<OzmPropertyKey> zKeys;
    pzSource->CollectAllPropertyKey(&zKeys);
    std::vector<OzmPropertyValue> zReady;
    std::size_t nNew = 0;
    for (const OzmPropertyKey& zKey : zKeys) {
        // As in any copy of values, a key that cannot be copied for another reason than memory is left out.
        try {
            std::optional<OzmPropertyValue> zValue = PreparePropertyFrom(zKey, pzSource);
            if (!zValue) continue;
            if (!GetStoredProperty(zValue->first())) ++nNew;
            zReady.push_back(std::move(*zValue));
        } catch (...) {
            if (IsCaughtOutOfMemory()) throw;
            ClearCaught("OzmCompRep::MergeCompRepWith", "a value that cannot be copied is left out");
        }
    }
    ReserveValues(nNew);
    return zReady;
}

void OzmCompRep::CopyAttrUsesToMerge(const OzmCompRep& zOther,
                                     std::vector<std::pair<OzmElementPtr, std::int32_t>>* pzMade) {
    for (auto it = zOther.GetGruhSlaveWholeListBegin(); it.GetCurrentRelation(); ++it) {
        OzmGenericRUHListRelation* pzUse = it.GetCurrentRelation();
        const OzmElementPtr pzMaster = pzUse->GetMasterElement();
        if (!pzMaster || !pzMaster->IsKindOf(&classOzmAttribute)) continue;
        const std::int32_t iCode = pzUse->GetMasterRelationHook()->GetMeaningCode();
        // A use that this representation has already is not taken back.
        const bool bHad = pzMaster->FindConnectingRelation(iCode, this) != nullptr;
        pzMade->reserve(pzMade->size() + 1);
        CopyOneAttrUseForNoxInternalUse(pzUse, false);
        if (!bHad) pzMade->emplace_back(pzMaster, iCode);
    }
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
        LoadContentsIfUnloaded();
        pzOther->LoadContentsIfUnloaded();
        // The other representation's values are made ready, and its attribute uses are copied, before the contents
        // move; the move takes back these uses when it fails, and storing the values afterwards needs no memory.
        std::vector<OzmPropertyValue> zValues = PrepareValuesToMerge(*pzOther);
        std::vector<std::pair<OzmElementPtr, std::int32_t>> zUses;
        try {
            CopyAttrUsesToMerge(*pzOther, &zUses);
            // Every child comes over, also those that this representation's type keeps out of a plain move.
            TakeContentsFrom(*pzOther, true);
        } catch (...) {
            const OzmUnrecordedScope zUnrecorded(*this);
            for (auto it = zUses.rbegin(); it != zUses.rend(); ++it) it->first->RemoveGruhPair(this, it->second);
            throw;
        }
        for (OzmPropertyValue& zValue : zValues) {
            const std::int32_t iCode = zValue.first();
            SetProperty(iCode, std::move(zValue));
        }
        pzOther->DeleteElement();
    }
    if (!pzOther || pzOther->IsDeletedObject()) ppzRepToBeDeleted->Reset();
} catch (...) {
    RethrowLogged("OzmCompRep::MergeCompRepWith");
}

// Whatever can fail comes first: what moves is found, every record, alias and room that the change needs is made,
// and only then does anything change. A failure therefore leaves both representations as they were.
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

    // The elements are found while this representation still holds them, so the walk must not climb into it. The
    // attributes that come along are walked from last, as what they alone reach belongs to them.
    std::vector<OzmObjectPtr> zStops = st_CollectStops(*this, *pzScope);
    std::vector<OzmObjectPtr> zObjects;
    OzaCollectAllObjectInTopObject({zElements.begin(), zElements.end()}, zStops, &zObjects);
    const std::vector<OzmAttributePtr> zTaken =
        bChangesSession ? st_CollectAttributesToTakeAlong(*this, st_ElementsOwnedBy(*this, zObjects))
                        : std::vector<OzmAttributePtr>{};
    if (!zTaken.empty()) {
        std::vector<OzmObjectPtr> zFurtherStops = zObjects;
        for (const OzmObjectPtr& pzStop : zStops) {
            if (std::find(zTaken.begin(), zTaken.end(), pzStop) == zTaken.end()) zFurtherStops.push_back(pzStop);
        }
        std::vector<OzmObjectPtr> zFurther;
        OzaCollectAllObjectInTopObject({zTaken.begin(), zTaken.end()}, zFurtherStops, &zFurther);
        zObjects.insert(zObjects.end(), zFurther.begin(), zFurther.end());
    }
    std::vector<const OzmElement*> zComing = st_ElementsOwnedBy(*this, zObjects);
    std::sort(zComing.begin(), zComing.end());
    // A target without a scope gets one only with the change.
    const OzmCompRepScopePtr pzNewScope = pzTarget->m_zChildScopeRUH.IsPairSet()
                                              ? nullptr
                                              : OzaCreateObject<OzmCompRepScope>(pzTarget->GetObjectFamily());
    const OzmElementOwnerScopePtr pzTargetScope = pzNewScope ? pzNewScope : pzTarget->GetChildScope();

    std::vector<OzmElementOwnerScope::ComingAlias> zAliases =
        pzTargetScope->PrepareToTakeOverAliases(*pzScope, zComing);
    // Only what the change alters is recorded, so that listeners hear of the same changes as before.
    if (pzNewScope) st_RecordAhead(*pzTarget);
    st_RecordAhead(*pzScope);
    st_RecordAhead(*pzTargetScope);
    for (const OzmElement* pElement : zComing) {
        if (st_ChangesWithTheMove(*pElement)) st_RecordAhead(*const_cast<OzmElement*>(pElement));
    }
    for (const OzmElementOwnerScope::ComingAlias& zAlias : zAliases) {
        st_RecordAhead(*zAlias.pzOld);
        st_RecordAhead(*zAlias.pzElement);
        for (const OzmImportedElementBasePtr& pzReference : zAlias.zReferences) st_RecordAhead(*pzReference);
    }
    const NumberingRoom zRoom(zObjects.size());
    st_KeepThoseOf(zObjects, *this, *pzTarget);
    if (pzMovedObjects) pzMovedObjects->reserve(pzMovedObjects->size() + zObjects.size());
    // What the target session needs to take the objects in: its colours and patterns, the values that name the
    // patterns, and room to note the objects as its own.
    OzmHatchingPatternContainer* pzPatterns = nullptr;
    OzmHatchingPatternContainer::Copies zCopies;
    std::vector<PatternRewrite> zRewrites;
    std::vector<Cut> zCuts;
    if (bChangesSession) {
        OzaMergeMaterialColor(pzSourceSession, pzTargetSession);
        std::vector<OzmHatchingPatternPtr> zSourcePatterns;
        pzSourceSession->GetHatchingPatternContainer().GetAllHatchingPattern(&zSourcePatterns);
        OzmHatchingPatternMap zPatternMap;
        if (!zSourcePatterns.empty()) pzPatterns = pzTargetSession->ModifyHatchingPatternContainer();
        for (const OzmHatchingPatternPtr& pzPattern : zSourcePatterns) {
            zPatternMap.emplace(pzPattern, pzPatterns->PrepareCopy(pzPattern, zCopies));
        }
        zRewrites = st_PrepareRewrites(zObjects, *pzTargetSession, zPatternMap);
        zCuts = st_PrepareCuts(zObjects, pzTargetSession->GetObjectFamily());
        for (const OzmObjectPtr& pzObject : zObjects) pzObject->PrepareObjectHeader();
        if (OzmUndoManager* pzUndo = pzTargetSession->GetUndoManager()) pzUndo->PrepareToNote(zObjects.size());
    }
    const bool bReferred =
        std::any_of(zAliases.begin(), zAliases.end(), [](const auto& zAlias) { return !zAlias.zReferences.empty(); });
    // The paths of the references lead through the target's alias.
    if (bReferred && pzTarget->GetElementOwner()) pzTarget->PrepareElementAlias();

    // From here on the move goes to its end, whatever a listener says.
    OzmChangeUnderWay zChange;
    if (pzNewScope) pzTarget->m_zChildScopeRUH.Set(&pzNewScope->m_zOwnerRUH);
    for (const OzmCompRepChildElementPtr& pzElement : zElements) pzElement->RemoveFromOwnerCompRepScope();
    for (const OzmAttributePtr& pzAttribute : zTaken) pzScope->ReleaseAttribute(pzAttribute);
    for (const OzmCompRepChildElementPtr& pzElement : zElements) pzTarget->AddChildElement(pzElement);
    for (const OzmAttributePtr& pzAttribute : zTaken) pzTargetScope->AddAttribute(pzAttribute);
    if (bChangesSession) {
        if (pzPatterns) pzPatterns->AddCopies(zCopies);
        for (PatternRewrite& zRewrite : zRewrites) {
            OzmPropertyContainer& zValues = *zRewrite.pElement->GetPropertyContainer();
            if (zRewrite.zValue) {
                zValues.SetProperty(zRewrite.iCode, std::move(*zRewrite.zValue));
            } else {
                zValues.RemoveProperty(zRewrite.iCode);
            }
        }
        for (const OzmObjectPtr& pzObject : zObjects) pzObject->SetObjectFamily(pzTargetSession->GetObjectFamily());
        // Only now, so that a listener that fails cannot leave the content in two sessions.
        for (const OzmObjectPtr& pzObject : zObjects) pzTargetSession->RegisterObject(pzObject);
        for (const Cut& zCut : zCuts) zCut.pzMaster->RemoveGruhPair(zCut.pzSlave, zCut.iCode);
        // What the check above could not foresee is at least reported.
        if (!zCuts.empty()) {
            OzuErrorLog::ErrorClear("OzmCompRep::MoveCompRepBrepElement", static_cast<std::int32_t>(zCuts.size()),
                                    "links to elements left in the other session were cut");
        }
    }
    pzTargetScope->TakeOverPreparedAliases(zAliases);
    // What the preparation holds must not count as a hold from outside.
    zAliases.clear();
    zStops.clear();
    zCuts.clear();
    // Undoing any step that names a moved object would tear it out of the target.
    if (bChangesSession && !zObjects.empty()) pzSourceSession->GetUndoManager()->Clear();
    ReportMovedObjects(zObjects, pzMovedObjects);
    zChange.Finish();
} catch (...) {
    RethrowLogged("OzmCompRep::MoveCompRepBrepElement");
}

}  // namespace ozn
