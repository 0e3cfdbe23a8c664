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
    // Most solids have no such links, and then the moving elements need no set to be looked up in.
    const auto hasLinks = [](const OzmElement* pElement) { return pElement->HasGenericRUHList(); };
    if (std::none_of(zMoving.begin(), zMoving.end(), hasLinks)) return {};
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

/// A reference reaches its element through the element's alias, and a path from this session's model cannot lead into
/// another's: a reference to a moving element would describe nothing in the next file, and so the move is refused
/// before it has changed anything.
void st_RefuseReferencesLeftBehind(const std::vector<const OzmElement*>& zMoving) {
    for (const OzmElement* pElement : zMoving) {
        const OzmElementAliasPtr pzAlias = pElement->GetElementAlias();
        OZN_REQUIRE(!pzAlias || pzAlias->GetElementReferenceList().empty(),
                    "a moved element is referred to from this session, and a reference cannot follow it into another");
    }
}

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

/// Each reference takes its path over, so that a long one is no copy here.
void st_Wait(OzmCompRep& zRep, WaitingPaths&& zPaths) {
    for (auto& [pzReference, zPath] : zPaths) {
        pzReference->SetUnloadedAlias(pzReference->GetSpecifyingOccurrence(), std::move(zPath), &zRep);
    }
}

/// Records the object in its session's undo now, where undo is on, so that the change needs no memory for it later.
void st_RecordAhead(OzmObject& zObject) {
    if (st_IsRecordingUndo(zObject)) zObject.PreChange();
}

/// Whether the move alters the element itself: it joins the target's back net, is numbered there, or is an attribute
/// that changes its scope.
bool st_ChangesWithTheMove(const OzmElement& zElement) {
    return ChangesWithNumbering(zElement) || zElement.IsKindOf(&classOzmAttribute);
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
    // Only the elements with generic relations are looked at, and without any the moving objects need no set.
    std::vector<OzmElement*> zLinked;
    for (const OzmObjectPtr& pzObject : zObjects) {
        auto* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
        if (pElement && pElement->HasGenericRUHList()) zLinked.push_back(pElement);
    }
    if (zLinked.empty()) return {};
    std::unordered_set<const OzmObject*> zMoving;
    for (const OzmObjectPtr& pzObject : zObjects) zMoving.insert(pzObject.Get());
    std::vector<Cut> zCuts;
    for (OzmElement* pElement : zLinked) {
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

/// A value of the merged representation that cannot be copied for another reason than memory is left out, as in any
/// copy of values.
void st_LeaveOutOfMerge() { ClearCaught("OzmCompRep::MergeCompRepWith", "a value that cannot be copied is left out"); }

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
    const OzmEditUnderWay zUnderWay(*this);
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

    st_Wait(*this, std::move(zWaitHere));
    st_Wait(*pzTargetCompRep, std::move(zWaitThere));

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
            // track of what it reached, in room made here for the largest child: each child's numbering forgets only
            // what the one before it put there.
            const bool bBrep =
                std::any_of(zChildren.begin(), zChildren.end(),
                            [](const OzmCompRepChildElementPtr& pzChild) { return pzChild->IsBrepElement(); });
            const bool bRecord = st_IsRecordingUndo(*this);
            if (bRecord || bBrep) {
                const std::size_t nRoom = PrepareNumbering(zChildren, bRecord);
                if (bBrep) zRoom.emplace(nRoom);
            }
            RequireIdsToTakeIn(*pzScope, zChildren);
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

    const OzmEditUnderWay zUnderWay(*this);
    pzScope->TakeOverItems(zTakeOver);
    pzScope->TakeOverPreparedAliases(*zTakeOver.pzSource, zTakeOver.zAliases);
    for (const OzmCompRepChildElementPtr& pzChild : zChildren) {
        if (pzChild->GetOwnerCompRepScope() != zTakeOver.pzSource) continue;
        pzChild->RemoveFromOwnerCompRepScope();
        pzScope->AddChildElement(pzChild);
    }
    pzScope->TakeOverPreparedAliases(*zTakeOver.pzSource, zTakeOver.zAliases);
}

void OzmCompRep::MoveElementsInCompRepFrom(const OzmCompRepPtr& pzSource) try {
    OZN_ASSERT(!pzSource.IsNull());
    if (pzSource == this) return;
    // A side loaded for the move stays loaded after it; when the move fails, each goes back as it came, with no
    // memory needed. A body operation knows what its own loading left, and is left to it.
    AliasBinding zBinding, zSourceBinding;
    const SharedDataPtr pzData = LoadContentsIfUnloaded(&zBinding);
    SharedDataPtr pzSourceData;
    try {
        pzSourceData = pzSource->LoadContentsIfUnloaded(&zSourceBinding);
        TakeContentsFrom(*pzSource, m_eType == BREP_TYPE || m_eType == POLYGON_TYPE);
    } catch (...) {
        pzSource->TakeBackLoadIfMade(pzSourceData, zSourceBinding);
        TakeBackLoadIfMade(pzData, zBinding);
        throw;
    }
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
        // A side loaded for the merge stays loaded after it; when the merge fails, each goes back as it came, with no
        // memory needed, as in a move of all contents.
        AliasBinding zBinding, zOtherBinding;
        const SharedDataPtr pzData = LoadContentsIfUnloaded(&zBinding);
        SharedDataPtr pzOtherData;
        // The other representation's values are made ready, and its attribute uses are copied, before the contents
        // move; the move takes back these uses when it fails, and storing the values afterwards needs no memory.
        std::vector<OzmPropertyValue> zValues;
        CopiedAttrUses zUses;
        try {
            pzOtherData = pzOther->LoadContentsIfUnloaded(&zOtherBinding);
            zValues = PreparePropertiesFrom(*pzOther, true, &st_LeaveOutOfMerge);
            CopyAttrUsesToMergeForNoxInternalUse(*pzOther, &zUses);
            // Every child comes over, also those that this representation's type keeps out of a plain move.
            TakeContentsFrom(*pzOther, true);
        } catch (...) {
            TakeBackCopiedAttrUsesForNoxInternalUse(zUses, "OzmCompRep::MergeCompRepWith");
            pzOther->TakeBackLoadIfMade(pzOtherData, zOtherBinding);
            TakeBackLoadIfMade(pzData, zBinding);
            throw;
        }
        const OzmEditUnderWay zUnderWay(*this);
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

/// Moving the B-rep elements of a representation into another, maybe of another session, in steps: Prepare finds
/// what moves and makes every record, alias, copy and room that the change needs; Change then needs no memory; and
/// TakeBack leaves the target session as it was when Prepare fails.
struct OzmCompRep::BrepMove {
    BrepMove(OzmCompRep& zSource, OzmCompRepPtr pzTarget);

    void Prepare(std::vector<OzmObjectPtr>* pzMovedObjects);
    void TakeBack() noexcept;
    void Change();
    void Report(std::vector<OzmObjectPtr>* pzMovedObjects);

private:
    void FindWhatMoves();
    void PrepareTarget();
    void PrepareTargetSession();
    void MoveElements();
    void ChangeSession();

    OzmCompRep& zSource;
    const OzmCompRepPtr pzTarget;
    const OzmModelSessionPtr pzSourceSession, pzTargetSession;
    const bool bChangesSession;
    const std::int32_t nKnownColours;

    std::vector<OzmCompRepChildElementPtr> zElements;
    OzmElementOwnerScopePtr pzScope;
    /// The attributes that go along into another session, since they describe moving elements only.
    std::vector<OzmAttributePtr> zTaken;
    /// Everything that goes to the target with the elements.
    std::vector<OzmObjectPtr> zObjects;
    /// The elements among them that the source owns.
    std::vector<const OzmElement*> zComing;
    /// What each side's load for the move did, for taking it back; null for a side that was loaded already.
    SharedDataPtr pzSourceData, pzTargetData;
    AliasBinding zSourceBinding, zTargetBinding;
    /// A scope for a target that has none yet, which it gets only with the change.
    OzmCompRepScopePtr pzNewScope;
    OzmElementOwnerScopePtr pzTargetScope;
    std::vector<OzmElementOwnerScope::ComingAlias> zAliases;
    /// What numbering the elements in the target's back net keeps track of.
    std::optional<NumberingRoom> zRoom;

    // What the target session needs to take the objects in.
    OzmHatchingPatternContainer* pzPatterns = nullptr;
    OzmHatchingPatternContainer::Copies zCopies;
    std::vector<PatternRewrite> zRewrites;
    std::vector<Cut> zCuts;
};

OzmCompRep::BrepMove::BrepMove(OzmCompRep& zSourceRep, OzmCompRepPtr pzTargetRep)
    : zSource(zSourceRep),
      pzTarget(std::move(pzTargetRep)),
      pzSourceSession(zSource.GetModelSession()),
      pzTargetSession(pzTarget->GetModelSession()),
      bChangesSession(pzSourceSession != pzTargetSession),
      nKnownColours(pzTargetSession ? pzTargetSession->GetAllMaterialColorInstance(nullptr) : 0) {
    OZN_ASSERT(!pzSourceSession.IsNull() && !pzTargetSession.IsNull());
}

void OzmCompRep::BrepMove::Prepare(std::vector<OzmObjectPtr>* pzMovedObjects) {
    pzSourceData = zSource.LoadContentsIfUnloaded(&zSourceBinding);
    pzTargetData = pzTarget->LoadContentsIfUnloaded(&zTargetBinding);
    FindWhatMoves();
    PrepareTarget();
    if (pzMovedObjects) pzMovedObjects->reserve(pzMovedObjects->size() + zObjects.size());
    if (bChangesSession) PrepareTargetSession();
    const bool bReferred =
        std::any_of(zAliases.begin(), zAliases.end(), [](const auto& zAlias) { return !zAlias.zReferences.empty(); });
    // The paths of the references lead through the target's alias.
    if (bReferred && pzTarget->GetElementOwner()) pzTarget->PrepareElementAlias();
}

void OzmCompRep::BrepMove::FindWhatMoves() {
    zElements = st_CollectBrepElements(zSource);
    pzScope = zSource.GetChildScope();
    // The elements are found while this representation still holds them, so the walk must not climb into it. The
    // attributes that come along are walked from last, as what they alone reach belongs to them.
    const std::vector<OzmObjectPtr> zStops = st_CollectStops(zSource, *pzScope);
    OzaCollectAllObjectInTopObject({zElements.begin(), zElements.end()}, zStops, &zObjects);
    zComing = st_ElementsOwnedBy(zSource, zObjects);
    if (bChangesSession) {
        st_RefuseReferencesLeftBehind(zComing);
        zTaken = st_CollectAttributesToTakeAlong(zSource, zComing);
    }
    if (zTaken.empty()) return;
    std::vector<OzmObjectPtr> zFurtherStops = zObjects;
    for (const OzmObjectPtr& pzStop : zStops) {
        if (std::find(zTaken.begin(), zTaken.end(), pzStop) == zTaken.end()) zFurtherStops.push_back(pzStop);
    }
    std::vector<OzmObjectPtr> zFurther;
    OzaCollectAllObjectInTopObject({zTaken.begin(), zTaken.end()}, zFurtherStops, &zFurther);
    zObjects.insert(zObjects.end(), zFurther.begin(), zFurther.end());
    const std::vector<const OzmElement*> zFurtherComing = st_ElementsOwnedBy(zSource, zFurther);
    zComing.insert(zComing.end(), zFurtherComing.begin(), zFurtherComing.end());
}

void OzmCompRep::BrepMove::PrepareTarget() {
    std::sort(zComing.begin(), zComing.end());
    if (!pzTarget->m_zChildScopeRUH.IsPairSet())
        pzNewScope = OzaCreateObject<OzmCompRepScope>(pzTarget->GetObjectFamily());
    pzTargetScope = pzNewScope ? pzNewScope : pzTarget->GetChildScope();
    zAliases = pzTargetScope->PrepareComingAliases(*pzScope, &zComing, false);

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
    if (!pzNewScope) RequireIdsToTakeIn(*pzTarget->GetCompRepScope(), zElements);
    zRoom.emplace(PrepareNumbering(zElements, false));
    st_KeepThoseOf(zObjects, zSource, *pzTarget);
}

void OzmCompRep::BrepMove::PrepareTargetSession() {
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

void OzmCompRep::BrepMove::TakeBack() noexcept {
    // A side loaded for the move goes back as it came, as in a move of all contents.
    pzTarget->TakeBackLoadIfMade(pzTargetData, zTargetBinding);
    zSource.TakeBackLoadIfMade(pzSourceData, zSourceBinding);
    // The colours that the target came to know are all that the preparation added to its session, and its saves
    // would list them.
    if (bChangesSession) pzTargetSession->ForgetMaterialColorsAfterForNoxInternalUse(nKnownColours);
}

void OzmCompRep::BrepMove::Change() {
    MoveElements();
    if (bChangesSession) ChangeSession();
    pzTargetScope->TakeOverPreparedAliases(*pzScope, zAliases);
}

void OzmCompRep::BrepMove::MoveElements() {
    if (pzNewScope) pzTarget->m_zChildScopeRUH.Set(&pzNewScope->m_zOwnerRUH);
    for (const OzmCompRepChildElementPtr& pzElement : zElements) pzElement->RemoveFromOwnerCompRepScope();
    for (const OzmAttributePtr& pzAttribute : zTaken) pzScope->ReleaseAttribute(pzAttribute);
    for (const OzmCompRepChildElementPtr& pzElement : zElements) pzTarget->AddChildElement(pzElement);
    for (const OzmAttributePtr& pzAttribute : zTaken) pzTargetScope->AddAttribute(pzAttribute);
}

void OzmCompRep::BrepMove::ChangeSession() {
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
    // What the check of the links could not foresee is at least reported.
    if (!zCuts.empty()) {
        OzuErrorLog::ErrorClear("OzmCompRep::MoveCompRepBrepElement", static_cast<std::int32_t>(zCuts.size()),
                                "links to elements left in the other session were cut");
    }
}

void OzmCompRep::BrepMove::Report(std::vector<OzmObjectPtr>* pzMovedObjects) {
    // What the preparation holds must not count as a hold from outside.
    zAliases.clear();
    zCuts.clear();
    // Undoing any step that names a moved object would tear it out of the target.
    if (bChangesSession && !zObjects.empty()) pzSourceSession->GetUndoManager()->Clear();
    ReportMovedObjects(zObjects, pzMovedObjects);
}

void OzmCompRep::MoveCompRepBrepElement(OzmCompRepPtr pzTarget, std::vector<OzmObjectPtr>* pzMovedObjects) try {
    OZN_ASSERT(!pzTarget.IsNull());
    // The target's listeners hear of each object as it joins; their failures, as those of ours, wait for the end.
    OzmModelSession* pzTargetSession = OzmObjectAccess::GetSession(*pzTarget);
    BrepMove zMove(*this, std::move(pzTarget));
    try {
        zMove.Prepare(pzMovedObjects);
    } catch (...) {
        zMove.TakeBack();
        throw;
    }
    // From here on the move needs no memory, and so it goes to its end, whatever a listener says.
    OzmChangeUnderWay zChange(OzmObjectAccess::GetSession(*this)), zJoining(pzTargetSession);
    zMove.Change();
    zMove.Report(pzMovedObjects);
    zJoining.Finish();
    zChange.Finish();
} catch (...) {
    RethrowLogged("OzmCompRep::MoveCompRepBrepElement");
}

}  // namespace ozn
