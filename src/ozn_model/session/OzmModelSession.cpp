#include "ozn/model/session/OzmModelSession.h"

#include <exception>

#include <unordered_map>
#include <utility>
#include <vector>

#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/object/OzmWeakPtr.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/stored_file/OzmFileStorage.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/error/OzuErrorLog.h"
#include "ozn/utility/error/OzuException.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuTemporaryDirectory.h"
#include "ozn_model/archive/OzaCountedMembers.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/relation/OzmRelationHoldWatch.h"
#include "ozn_model/session/OzmCountingOwners.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {
namespace {

constexpr int kDefaultUndoCount = 8;

using Watch = OzmRelationHoldWatch;

/// The element of a list of the family's watch list, when it is the live instance of the family that has that list.
OzmElement* st_WatchedElement(const OzmGenericRUHList& zList, const OzmObjectFamily& zFamily) {
    OzmElement* pElement = zList.GetRawOwner();
    if (!pElement || pElement->GetObjectFamily() != &zFamily || Watch::ListOf(*pElement) != &zList) return nullptr;
    const OzmObjectHeader* pHeader = pElement->GetObjectHeader();
    return pHeader && pHeader->GetObject() == pElement && pHeader->GetRefCount() > 0 ? pElement : nullptr;
}

/// The list of the element, when the family watches it.
OzmGenericRUHList* st_WatchedList(const OzmObject* pObject, const OzmObjectFamily& zFamily) {
    const auto* pElement = dynamic_cast<const OzmElement*>(pObject);
    OzmGenericRUHList* pzList = pElement ? Watch::ListOf(*pElement) : nullptr;
    return pzList && Watch::FamilyOf(*pzList) == &zFamily && pzList->GetRawOwner() == pElement ? pzList : nullptr;
}

/// Whether the relation keeps that end alive.
bool st_Holds(const OzmGenericRUHListRelation& zRelation, bool bMasterEnd) {
    return bMasterEnd ? zRelation.IsIncRefForMasterElement() : zRelation.IsIncRefForSlaveElement();
}

/// The candidates of a ring: the watched elements that live, first, and then every object on their chains of owners.
/// Each counted link by which an owner holds a candidate is one entry of `zLinks`: the indices of the child and of
/// its owner.
struct RingCandidates {
    std::vector<OzmObjectPtr> zObjects;
    std::size_t nElements = 0;
    std::vector<std::pair<std::size_t, std::size_t>> zLinks;
    std::unordered_map<const OzmObject*, std::size_t> zIndex;

    std::size_t IndexOf(const OzmObject* pObject) const {
        const auto it = zIndex.find(pObject);
        return it != zIndex.end() ? it->second : zObjects.size();
    }
    OzmElement* Element(std::size_t i) const { return static_cast<OzmElement*>(zObjects[i].Get()); }
};

RingCandidates st_CollectCandidates(const OzmObjectFamily& zFamily) {
    RingCandidates zCandidates;
    for (const OzmGenericRUHList* pzList = Watch::First(zFamily); pzList; pzList = Watch::Next(*pzList)) {
        if (OzmElement* pElement = st_WatchedElement(*pzList, zFamily)) {
            zCandidates.zIndex.emplace(pElement, zCandidates.zObjects.size());
            zCandidates.zObjects.emplace_back(pElement);
        }
    }
    zCandidates.nElements = zCandidates.zObjects.size();
    // The list grows as owners, and what a caller's class holds by members of its own, join it; each one is entered
    // once.
    OzmCountedMemberReader zMembers(zFamily);
    const bool bMembers = zMembers.HasCallersClasses();
    std::vector<OzmObjectPtr> zHeld;
    for (std::size_t i = 0; i < zCandidates.zObjects.size(); ++i) {
        const auto takeOwner = [&](OzmObject* pOwner) {
            const auto [it, bNew] = zCandidates.zIndex.emplace(pOwner, zCandidates.zObjects.size());
            if (bNew) zCandidates.zObjects.emplace_back(pOwner);
            zCandidates.zLinks.emplace_back(i, it->second);
        };
        OzmForEachCountingOwner(zCandidates.zObjects[i].Get(), takeOwner);
        if (!bMembers || !zMembers.Read(*zCandidates.zObjects[i], zHeld)) continue;
        for (const OzmObjectPtr& pzHeld : zHeld) {
            // What the candidate holds joins the same way, and its link then points the other way round.
            takeOwner(pzHeld.Get());
            auto& [iChild, iOwner] = zCandidates.zLinks.back();
            std::swap(iChild, iOwner);
        }
    }
    return zCandidates;
}

// The end of a session frees those of the watched elements that still live only because relations among them, and
// the owners that hold them, hold each other. The watched elements are those of the family in which a relation has
// held an end.
//
// An object that something else holds (the caller, another session, any object that is not one of these relations
// or owners) stays, and so does every child it owns and every element that a relation of a staying element holds. An
// object of a caller's class owns what the counted members that its link hooks write hold; a link that cannot be read
// so counts as held from outside.
// The watched elements that do not stay lose their relations, which lets them go. It runs when the session is gone,
// so that no one hears of it. The first way numbers the candidates in arrays and visits each link once; when memory
// runs out, the second way, which allocates nothing, comes to the same result from the marks in the watched lists,
// except that it cannot run a caller's hooks: what their members hold then stays.

/// The first way.
void st_FreeRingsWithRoom(const OzmObjectFamily& zFamily) {
    const RingCandidates zCandidates = st_CollectCandidates(zFamily);
    const std::size_t nCount = zCandidates.zObjects.size();
    const auto farEndOf = [](const OzmGenericRUHListRelation& zRelation, bool bFromMaster) {
        const OzmGenericRUHListRelationHook* pHook =
            bFromMaster ? zRelation.GetSlaveRelationHook() : zRelation.GetMasterRelationHook();
        return pHook ? pHook->GetRawOwnerElement() : nullptr;
    };

    // Each relation among the watched elements, once, from its master's side, and each owner's hold on its child.
    std::vector<int> zHeldWithin(nCount, 0);
    for (std::size_t i = 0; i < zCandidates.nElements; ++i) {
        for (auto it = zCandidates.Element(i)->GetGruhMasterWholeListBegin(); it.GetCurrentRelation(); ++it) {
            const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
            const std::size_t iSlave = zCandidates.IndexOf(farEndOf(zRelation, true));
            if (iSlave >= zCandidates.nElements) continue;
            zHeldWithin[i] += st_Holds(zRelation, true);
            zHeldWithin[iSlave] += st_Holds(zRelation, false);
        }
    }
    // The links by which each owner holds its children, as a list threaded through the links.
    const std::size_t nLinks = zCandidates.zLinks.size();
    std::vector<std::size_t> zFirstLink(nCount, nLinks), zNextLink(nLinks, nLinks);
    for (std::size_t iLink = 0; iLink < nLinks; ++iLink) {
        const auto [iChild, iOwner] = zCandidates.zLinks[iLink];
        ++zHeldWithin[iChild];
        zNextLink[iLink] = std::exchange(zFirstLink[iOwner], iLink);
    }
    // One reference each is ours.
    std::vector<char> zStays(nCount, 0);
    std::vector<std::size_t> zPending;
    for (std::size_t i = 0; i < nCount; ++i) {
        if (zCandidates.zObjects[i]->GetObjectHeader()->GetRefCount() > 1 + zHeldWithin[i]) zPending.push_back(i);
    }
    while (!zPending.empty()) {
        const std::size_t i = zPending.back();
        zPending.pop_back();
        if (std::exchange(zStays[i], 1)) continue;
        for (std::size_t iLink = zFirstLink[i]; iLink != nLinks; iLink = zNextLink[iLink]) {
            const std::size_t iChild = zCandidates.zLinks[iLink].first;
            if (!zStays[iChild]) zPending.push_back(iChild);
        }
        if (i >= zCandidates.nElements) continue;
        for (auto it = zCandidates.Element(i)->GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
            const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
            const bool bFromMaster = it.IsIteratingMaster();
            const std::size_t iFar = zCandidates.IndexOf(farEndOf(zRelation, bFromMaster));
            if (iFar < zCandidates.nElements && !zStays[iFar] && st_Holds(zRelation, !bFromMaster))
                zPending.push_back(iFar);
        }
    }
    for (std::size_t i = 0; i < zCandidates.nElements; ++i) {
        if (!zStays[i]) zCandidates.Element(i)->RemoveAllGruhPair();
    }
}

/// The second way. Whether an owner stays is found anew by climbing from each watched element to its owners, since
/// there is nowhere to note it; a climb that would take too long, or go too deep, counts as reaching something held
/// from outside, so that what it started from stays.
class RingsInPlace {
public:
    explicit RingsInPlace(const OzmObjectFamily& zFamily) : m_zFamily(zFamily) {}

    void Free() noexcept {
        for (OzmGenericRUHList* pzList = Watch::First(m_zFamily); pzList; pzList = Watch::Next(*pzList)) {
            Watch::SetStays(*pzList, false);
            Watch::Chained(*pzList) = nullptr;
        }
        // What reaches a staying element's owners, or what a staying element holds, stays too; the rounds end when
        // one adds nothing.
        for (bool bAdded = true; bAdded;) {
            bAdded = false;
            for (OzmGenericRUHList* pzList = Watch::First(m_zFamily); pzList; pzList = Watch::Next(*pzList)) {
                OzmElement* pElement = st_WatchedElement(*pzList, m_zFamily);
                if (!pElement || Watch::Stays(*pzList)) continue;
                m_nSteps = 0;
                if (!Reaches(pElement, 0)) continue;
                Keep(*pzList);
                Spread();
                bAdded = true;
            }
        }
        // Each element that goes is held here until all have lost their relations, chained through its list.
        OzmGenericRUHList* pzGoing = nullptr;
        for (OzmGenericRUHList* pzList = Watch::First(m_zFamily); pzList; pzList = Watch::Next(*pzList)) {
            OzmElement* pElement = st_WatchedElement(*pzList, m_zFamily);
            if (!pElement || Watch::Stays(*pzList)) continue;
            pElement->GetObjectHeader()->IncRef();
            Watch::Chained(*pzList) = std::exchange(pzGoing, pzList);
        }
        for (OzmGenericRUHList* pzList = pzGoing; pzList; pzList = Watch::Chained(*pzList)) {
            try {
                pzList->GetRawOwner()->RemoveAllGruhPair();
            } catch (...) {
                // That element stays, with what it still holds.
            }
        }
        while (OzmGenericRUHList* pzList = pzGoing) {
            pzGoing = std::exchange(Watch::Chained(*pzList), nullptr);
            pzList->GetRawOwner()->GetObjectHeader()->DecRefBySmartPtrNoThrow();
        }
    }

private:
    static constexpr int kMostSteps = 1 << 16;
    static constexpr int kDeepest = 256;

    /// Whether the object, or one of the owners above it, is held from outside or is a watched element that stays.
    bool Reaches(OzmObject* pObject, int nDepth) {
        if (++m_nSteps > kMostSteps || nDepth > kDeepest) return true;
        const OzmGenericRUHList* pzList = st_WatchedList(pObject, m_zFamily);
        if ((pzList && Watch::Stays(*pzList)) || IsHeldFromOutside(pObject, pzList)) return true;
        bool bReaches = false;
        OzmForEachCountingOwner(pObject,
                                [&](OzmObject* pOwner) { bReaches = bReaches || Reaches(pOwner, nDepth + 1); });
        return bReaches;
    }

    /// Whether the object has more references than its counted owners and the relations among the watched elements.
    bool IsHeldFromOutside(OzmObject* pObject, const OzmGenericRUHList* pzList) const {
        const OzmObjectHeader* pHeader = pObject->GetObjectHeader();
        if (!pHeader) return true;
        int nWithin = 0;
        OzmForEachCountingOwner(pObject, [&nWithin](OzmObject*) { ++nWithin; });
        if (pzList) {
            for (auto it = pzList->GetRawOwner()->GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
                const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
                const bool bFromMaster = it.IsIteratingMaster();
                if (st_Holds(zRelation, bFromMaster) && FarWatched(zRelation, bFromMaster)) ++nWithin;
            }
        }
        return pHeader->GetRefCount() > nWithin;
    }

    OzmGenericRUHList* FarWatched(const OzmGenericRUHListRelation& zRelation, bool bFromMaster) const {
        const OzmGenericRUHListRelationHook* pHook =
            bFromMaster ? zRelation.GetSlaveRelationHook() : zRelation.GetMasterRelationHook();
        OzmElement* pFar = pHook ? pHook->GetRawOwnerElement() : nullptr;
        OzmGenericRUHList* pzFar = pFar ? st_WatchedList(pFar, m_zFamily) : nullptr;
        return pzFar && st_WatchedElement(*pzFar, m_zFamily) ? pzFar : nullptr;
    }

    void Keep(OzmGenericRUHList& zList) {
        Watch::SetStays(zList, true);
        Watch::Chained(zList) = std::exchange(m_pzPending, &zList);
    }

    /// Keeps what the staying elements hold by their relations, and what those hold in turn.
    void Spread() {
        while (OzmGenericRUHList* pzList = m_pzPending) {
            m_pzPending = std::exchange(Watch::Chained(*pzList), nullptr);
            for (auto it = pzList->GetRawOwner()->GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
                const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
                const bool bFromMaster = it.IsIteratingMaster();
                if (!st_Holds(zRelation, !bFromMaster)) continue;
                if (OzmGenericRUHList* pzFar = FarWatched(zRelation, bFromMaster); pzFar && !Watch::Stays(*pzFar))
                    Keep(*pzFar);
            }
        }
    }

    const OzmObjectFamily& m_zFamily;
    OzmGenericRUHList* m_pzPending = nullptr;
    int m_nSteps = 0;
};

void st_FreeRings(const OzmObjectFamily& zFamily) noexcept {
    if (!Watch::First(zFamily)) return;
    try {
        st_FreeRingsWithRoom(zFamily);
        return;
    } catch (...) {
        // The rest needs no memory.
    }
    RingsInPlace(zFamily).Free();
    // The second way leaves what a caller's members close, and rings too deep to climb. Freeing the others has
    // given memory back, so the first way tries once more for what stayed; without room again, it stays.
    try {
        if (Watch::First(zFamily)) st_FreeRingsWithRoom(zFamily);
    } catch (...) {
        // What stays is held, never freed early.
    }
}

}  // namespace

OzmModelSession::OzmModelSession()
    : m_pzSingleton(OzmSingleton::GetInstance()), m_pzUndoManager(std::make_unique<OzmUndoManager>(kDefaultUndoCount)) {
    m_pzUndoManager->SetModelSession(this);
    m_zModelEventDispatcher.AddListener(m_pzUndoManager.get());
    m_zAttachedFiles.SetFileStorage(new OzmMemFileController);
}

OzmModelSessionPtr OzmModelSession::CreateModel(OzmRuntimeClassTablePtr pzRuntimeClassTable) try {
    OzmModelSessionPtr pzSession = new OzmModelSession;
    OzmObjectFamily* pzFamily = pzSession->m_pzObjectFamily = new OzmObjectFamily;
    pzFamily->SetModelSession(pzSession.Get());
    pzFamily->SetRuntimeClassTable(pzRuntimeClassTable);
    pzFamily->SetDefaultObjectPlugin(new OzmObjectPlugin);
    pzSession->m_pzModel = OzaCreateObject<OzmModel>(pzFamily);
    return pzSession;
} catch (...) {
    RethrowLogged("OzmModelSession::CreateModel");
}

OzmModelSession::~OzmModelSession() {
    // The hooks of dying objects may take and drop pointers to this session; that must not delete it again.
    IncRef();
    m_zModelEventDispatcher.ReleaseListener(m_pzUndoManager.get());
    m_pzUndoManager.reset();
    m_pzModel.Reset();
    if (m_pzObjectFamily) {
        m_pzObjectFamily->SetModelSession(nullptr);
        st_FreeRings(*m_pzObjectFamily);
        std::exchange(m_pzObjectFamily, nullptr)->DecRef();
    }
}

void OzmModelSession::SetModelForOznInternalUse(OzmModelPtr pzModel) try {
    OZN_ASSERT(m_pzModel != pzModel);
    OZN_ASSERT(!m_pzModel.IsNull());
    OZN_ASSERT(!pzModel.IsNull());
    OZN_ASSERT(!GetUndoManager()->IsEnable());
    m_pzModel = pzModel;
    OzmObjectAccess::SetDirtyFlag(*pzModel, false);
} catch (...) {
    RethrowLogged("OzmModelSession::SetModelForOznInternalUse");
}

void OzmModelSession::RegisterObject(OzmObjectPtr pzObject) {
    OZN_ASSERT(!pzObject.IsNull());
    // The object has come over already, so no listener can refuse it any more.
    OzmModelEvent zEvent(OzmModelEvent::EVENT_CREATE, pzObject.Get());
    m_zModelEventDispatcher.FireEventShielded(zEvent, m_pzUndoManager.get(), [&] {
        OnCallerFailure(this, OzmCallerNotice::Joined, &zEvent, "OzmModelSession::RegisterObject");
    });
}

namespace {

void NoteListenerFailureKept(std::exception_ptr pzFailure) noexcept {
    try {
        std::rethrow_exception(std::move(pzFailure));
    } catch (...) {
        NoteListenerFailure("OzmChangeUnderWay::~OzmChangeUnderWay");
    }
}

bool st_IsDeleting(const OzmEditState& zState) noexcept {
    return zState.nDeletions != 0 || zState.nElementDeletions != 0;
}

}  // namespace

void NoteListenerFailure(const char* pszLogName) noexcept {
    try {
        throw;
    } catch (const OzuException& exception) {
        OzuErrorLog::ErrorClear(pszLogName, exception.GetObjectID(), "a listener failed; the library went on");
    } catch (const std::exception& exception) {
        OzuErrorLog::ErrorClear(pszLogName, 0, exception.what());
    } catch (...) {
        OzuErrorLog::ErrorClear(pszLogName, 0, "a listener failed; the library went on");
    }
}

OzmEditState& SessionlessEditState() noexcept {
    // Of the objects that belong to no session, which no listener hears.
    static OzmEditState s_zSessionless;
    return s_zSessionless;
}

OzmEditPhase PhaseOf(OzmModelSession* pzSession, OzmCallerNotice eNotice, const OzmModelEvent* pzEvent) noexcept {
    const OzmEditState& zState = EditStateOf(pzSession);
    if (zState.nTakingBack != 0) return OzmEditPhase::TakingBack;
    switch (eNotice) {
        case OzmCallerNotice::Joined:
            return OzmEditPhase::GoingToEnd;
        case OzmCallerNotice::Hook:
            // A hook serves the call that it names, which has changed nothing before it unless a change that keeps
            // spans it, or a deletion has begun.
            return zState.nKeeping != 0 || st_IsDeleting(zState) ? OzmEditPhase::GoingToEnd : OzmEditPhase::Refusable;
        case OzmCallerNotice::Event:
            break;
    }
    if (zState.nKeeping != 0 || zState.nGoingToEnd != 0) return OzmEditPhase::GoingToEnd;
    switch (pzEvent->m_eEventId) {
        case OzmModelEvent::EVENT_VIEW_CHANGING:
        case OzmModelEvent::EVENT_ATTACH_TO_UBR_BACK_NET:
        case OzmModelEvent::EVENT_DETACH_FROM_UBR_BACK_NET:
            // Sent once the change is made.
            return OzmEditPhase::GoingToEnd;
        default:
            break;
    }
    if (const OzmUndoManager* pzUndo = pzSession ? pzSession->GetUndoManager() : nullptr; pzUndo && pzUndo->IsUndoing())
        return OzmEditPhase::TakingBack;
    // A deletion may be refused when it is told, before it has begun; the deletions that it brings about may not.
    const bool bDeletionTold = pzEvent->m_eEventId == OzmModelEvent::EVENT_DELETE ||
                               pzEvent->m_eEventId == OzmModelEvent::EVENT_DELETE_BY_SMART_PTR;
    if (zState.nDeletions > 1 || (zState.nDeletions == 1 && !bDeletionTold)) return OzmEditPhase::GoingToEnd;
    // What a call deletes on its own is no object that the listener knows of, so it cannot keep it either.
    if (zState.nOwnDeletions != 0 && (bDeletionTold || zState.nDeletions != 0 || zState.nElementDeletions != 0))
        return OzmEditPhase::GoingToEnd;
    if (zState.nElementDeletions != 0 && zState.bElementDeletionChanged) return OzmEditPhase::GoingToEnd;
    return OzmEditPhase::Refusable;
}

void OnCallerFailure(OzmModelSession* pzSession, OzmCallerNotice eNotice, const OzmModelEvent* pzEvent,
                     const char* pszLogName) {
    OzmEditState& zState = EditStateOf(pzSession);
    switch (PhaseOf(pzSession, eNotice, pzEvent)) {
        case OzmEditPhase::Refusable:
            if (OzmUndoManager* pzUndo = pzSession ? pzSession->GetUndoManager() : nullptr; pzUndo && pzEvent)
                TakeBackRefusedNotice(*pzUndo, *pzEvent);
            throw;
        case OzmEditPhase::GoingToEnd:
            // A hook within a deletion is logged at once, as the deletion's end would log it.
            if (zState.nKeeping != 0 && !(eNotice == OzmCallerNotice::Hook && st_IsDeleting(zState))) {
                if (!zState.pzKept) zState.pzKept = std::current_exception();
                return;
            }
            return NoteListenerFailure(pszLogName);
        case OzmEditPhase::TakingBack:
            return NoteListenerFailure(pszLogName);
    }
}

OzmChangeUnderWay::~OzmChangeUnderWay() {
    if (m_bFinished || --m_zState.nKeeping != 0) return;
    // Left by an exception, which the caller hears of instead.
    if (m_zState.pzKept) NoteListenerFailureKept(std::exchange(m_zState.pzKept, nullptr));
}

void OzmChangeUnderWay::Finish() {
    m_bFinished = true;
    if (--m_zState.nKeeping != 0 || !m_zState.pzKept) return;
    std::exception_ptr pzKept = std::exchange(m_zState.pzKept, nullptr);
    // A deletion that has begun goes to its end, so there the failure is only logged.
    if (st_IsDeleting(m_zState)) return NoteListenerFailureKept(std::move(pzKept));
    std::rethrow_exception(std::move(pzKept));
}

const OzmHatchingPatternContainer& OzmModelSession::GetHatchingPatternContainer() const try {
    OZN_ASSERT(!m_pzModel.IsNull());
    return m_pzModel->GetHatchingPatternContainer();
} catch (...) {
    RethrowLogged("OzmModelSession::GetHatchingPatternContainer");
}

OzmHatchingPatternContainer* OzmModelSession::ModifyHatchingPatternContainer() {
    return m_pzModel->ModifyHatchingPatternContainer();
}

void OzmModelSession::AddModelAttachedFile(const std::string& strId, OzuFile* pzSource) try {
    OZN_REQUIRE(pzSource, "pzSource != NULL");
    m_zAttachedFiles.AddAttachedFile(strId, pzSource);
} catch (...) {
    RethrowLogged("OzmModelSession::AddModelAttachedFile");
}

bool OzmModelSession::GetModelAttachedFile(const std::string& strId, OzuFile* pzDestination) const try {
    OZN_REQUIRE(pzDestination, "pzDestination != NULL");
    const auto pzStoredFile = m_zAttachedFiles.GetAttachedFile(strId);
    if (pzStoredFile.IsNull()) return false;
    pzStoredFile->CopyTo(pzDestination);
    return true;
} catch (...) {
    RethrowLogged("OzmModelSession::GetModelAttachedFile");
}

bool OzmModelSession::IsAttachedFileId(const std::string& strId) const try {
    return m_zAttachedFiles.IsAttachedFileIdExist(strId);
} catch (...) {
    RethrowLogged("OzmModelSession::IsAttachedFileId");
}

bool OzmModelSession::IsModelAttachedFileEmpty() const { return m_zAttachedFiles.IsEmpty(); }

void OzmModelSession::CollectAllAttachedFileId(std::vector<OzuString>* pzIds) const try {
    m_zAttachedFiles.CollectAllAttachedFileId(pzIds);
} catch (...) {
    RethrowLogged("OzmModelSession::CollectAllAttachedFileId");
}

std::string OzmModelSession::GetTemporaryDirectoryPath(const char* pszEnvironmentVariable) try {
    if (!m_pzTemporaryDirectory)
        m_pzTemporaryDirectory = std::make_unique<OzuTemporaryDirectory>(pszEnvironmentVariable);
    if (!m_pzTemporaryDirectory->IsOpened()) m_pzTemporaryDirectory->Open();
    return m_pzTemporaryDirectory->GetDirectoryPath();
} catch (...) {
    RethrowLogged("OzmModelSession::GetTemporaryDirectoryPath");
}

}  // namespace ozn
