#include "ozn/model/representation/OzmRUHObserverForBackNet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/brep/topology/OzmBrepVisitor.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/representation/OzmCompRepVisitor.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn_model/component/OzmAssemblyAccess.h"
#include "ozn_model/representation/NumberingRoom.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {
namespace {

constexpr char kOnPostAttach[] = "OzmRUHObserverForBackNet::OnPostAttach";

/// False when the element is in that back net already.
template <class X>
bool st_UpdateBackNet(const OzmSmartPtr<X, 1>& pzElement, OzmCompRepBackNet* pBackNet) try {
    if (pzElement->GetCompRepBackNet() == pBackNet) return false;
    pzElement->DetachFromCompRepBackNet();
    pBackNet->InsertElement(nullptr, pzElement);
    return true;
} catch (...) {
    RethrowLogged("st_UpdateBackNet");
}

/// The walk of what joining a scope's back net registers, and of what numbering goes on to below, in one of two modes.
/// Recording, before the link is made: with undo on it records what registering and numbering will change, and it
/// counts what it reaches, for the room of the numbering. With `bNumbering` it also goes wherever the numbering of the
/// top element will go: below every element when the top had an id, else below each element that has none yet.
/// Applying, once the link is made: it registers each element that is not in the back net yet, goes below an element
/// only when it had to register it, and never on to the geometry of a TSurface or a vertex.
class JoinBackNetWalk : public OzmBrepVisitor {
public:
    enum class Mode : std::uint8_t { RECORD, APPLY };

    static JoinBackNetWalk Applying(OzmCompRepScope& zScope) { return {zScope, Mode::APPLY, false, false, false}; }
    static JoinBackNetWalk Recording(OzmCompRepScope& zScope, bool bRecord, bool bNumbering = false,
                                     bool bRenumber = false) {
        return {zScope, Mode::RECORD, bRecord, bNumbering, bRenumber};
    }

    std::size_t m_nReached = 0;

private:
    JoinBackNetWalk(OzmCompRepScope& zScope, Mode eMode, bool bRecord, bool bNumbering, bool bRenumber)
        : m_pBackNet(zScope.GetBackNet()),
          m_eMode(eMode),
          m_bRecord(bRecord),
          m_bNumbering(bNumbering),
          m_bRenumber(bRenumber) {}

    /// An element that the back net lists. Applying goes below it only with `bBelow`, once it is registered.
    template <class X>
    bool Join(const OzmSmartPtr<X, 1>& pzElement, const char* pszLogName, bool bBelow = true) {
        return m_eMode == Mode::APPLY ? Register(pzElement, pszLogName) && bBelow : Prepare(pzElement);
    }
    template <class X>
    bool Register(const OzmSmartPtr<X, 1>& pzElement, const char* pszLogName) try {
        return st_UpdateBackNet(pzElement, m_pBackNet);
    } catch (...) {
        RethrowLogged(pszLogName);
    }
    template <class X>
    bool Prepare(const OzmSmartPtr<X, 1>& pzElement) {
        OzmCompRepBackNet* pFormer = pzElement->GetCompRepBackNet();
        const bool bJoins = pFormer != m_pBackNet;
        if (!bJoins && !(m_bNumbering && (m_bRenumber || pzElement->GetId() < 0))) return false;
        ++m_nReached;
        if (m_bRecord) {
            // Registering it here takes it out of the back net it is in.
            if (bJoins && pFormer) OzmCompRepScope::StaticCastFromBackNetToCompRepScope(pFormer)->PreChange();
            pzElement->PreChange();
        }
        return true;
    }
    /// A use or a geometry, which no back net lists; below a registered element it loses its id in the numbering.
    template <class Part>
    bool Reach(const OzmSmartPtr<Part, 1>& pzPart) {
        if (m_eMode == Mode::APPLY) return true;
        ++m_nReached;
        if (m_bRecord && pzPart->GetId() != 0) pzPart->PreChange();
        return true;
    }

    bool OnVisitVolume(const OzmBrepVolumePtr& pzVolume) override {
        return Join(pzVolume, "SetBackNetVisitor::OnVisitVolume");
    }
    bool OnVisitShell(const OzmBrepShellPtr& pzShell) override {
        return Join(pzShell, "SetBackNetVisitor::OnVisitShell");
    }
    bool OnVisitTFace(const OzmBrepTFacePtr& pzUse) override { return Reach(pzUse); }
    bool OnVisitFace(const OzmBrepFacePtr& pzFace) override { return Join(pzFace, "SetBackNetVisitor::OnVisitFace"); }
    // The back net takes no geometry, but the numbering reaches it.
    bool OnVisitTSurface(const OzmBrepTSurfacePtr& pzTSurface) override {
        return Join(pzTSurface, "SetBackNetVisitor::OnVisitTSurface", false);
    }
    bool OnVisitSurface(const OzmBrepSurfacePtr& pzSurface) override { return Reach(pzSurface); }
    bool OnVisitUVGeom(const OzmBrepUVGeomPtr& pzGeom) override { return Reach(pzGeom); }
    bool OnVisitCurve(const OzmBrepCurvePtr& pzCurve) override { return Reach(pzCurve); }
    bool OnVisitPoint(const OzmBrepPointPtr& pzPoint) override { return Reach(pzPoint); }
    bool OnVisitLoop(const OzmBrepLoopPtr& pzLoop) override { return Join(pzLoop, "SetBackNetVisitor::OnVisitLoop"); }
    bool OnVisitTEdge(const OzmBrepTEdgePtr& pzUse) override { return Reach(pzUse); }
    bool OnVisitEdge(const OzmBrepEdgePtr& pzEdge) override { return Join(pzEdge, "SetBackNetVisitor::OnVisitEdge"); }
    bool OnVisitTVertex(const OzmBrepTVertexPtr& pzUse) override { return Reach(pzUse); }
    bool OnVisitVertex(const OzmBrepVertexPtr& pzVertex) override {
        return Join(pzVertex, "SetBackNetVisitor::OnVisitVertex", false);
    }

    OzmCompRepBackNet* m_pBackNet;
    Mode m_eMode;
    bool m_bRecord;
    bool m_bNumbering;
    bool m_bRenumber;
};

/// Calls `visit` with the child as the kind of B-rep element that a scope holds directly, and tells whether it is one.
template <class Visit>
bool st_AsBrepChild(OzmElement& zChild, Visit visit) {
    const auto as = [&]<class X>(X*) {
        X* pTyped = OzaDynamicCast<X>(&zChild);
        if (pTyped) visit(pTyped);
        return pTyped != nullptr;
    };
    return as(static_cast<OzmBrepVertex*>(nullptr)) || as(static_cast<OzmBrepEdge*>(nullptr)) ||
           as(static_cast<OzmBrepTSurface*>(nullptr)) || as(static_cast<OzmBrepFace*>(nullptr)) ||
           as(static_cast<OzmBrepVolume*>(nullptr));
}

/// Registers the element and what is below it. False, with nothing done, when the element is registered there.
template <class X>
bool st_SetBackNetUpToDown(OzmCompRepScope* pScope, X* pElement) try {
    if (!pScope || pElement->GetCompRepBackNet() == pScope->GetBackNet()) return false;
    JoinBackNetWalk::Applying(*pScope).VisitUpToDown(OzmSmartPtr<X, 1>(pElement));
    return true;
} catch (...) {
    RethrowLogged("st_SetBackNetUpToDown");
}

template <class Use>
void st_SetBackNetOfChildren(OzmCompRepScope* pScope, Use* pUse) try {
    JoinBackNetWalk::Applying(*pScope).VisitUpToDown(OzmSmartPtr<Use, 1>(pUse));
} catch (...) {
    RethrowLogged("st_SetBackNetOfChildren");
}

/// Registers and numbers an element that is new to the scope, which may be null.
template <class X>
void st_Chain(OzmCompRepScope* pScope, X* pElement) {
    if (!pScope || pElement->GetCompRepBackNet() == pScope->GetBackNet()) return;
    // The link is made; what registering and numbering tell a listener, with undo off each change again, no longer
    // stops the attach.
    const OzmEditUnderWay zUnderWay(*pElement);
    st_SetBackNetUpToDown(pScope, pElement);
    OzmRUHObserverForBackNet::SetElementId(pScope, pElement);
}

/// The same for the kinds that a scope can hold directly.
template <class X>
void st_ChainChild(OzmCompRepScope* pScope, X* pElement) try {
    st_Chain(pScope, pElement);
} catch (...) {
    const std::string strKind = X::_GetOzmClass()->GetClassName().substr(sizeof "OzmBrep" - 1);
    RethrowLogged(("OzmRUHObserverForBackNet::OnPostChainCompRepScopeAnd" + strKind).c_str());
}

template <class Owner, class Part>
void st_OnPartAttached(Owner* pOwner, Part* pPart) try {
    OzmRUHObserverForUbrBackNet::OnPostAttach(pOwner, pPart);
    st_Chain(pOwner->FindBelongingCompRepScope().Get(), pPart);
} catch (...) {
    RethrowLogged(kOnPostAttach);
}

template <class Owner, class Use>
void st_OnUseAttached(Owner* pOwner, Use* pUse) try {
    OzmRUHObserverForUbrBackNet::OnPostAttach(pOwner, pUse);
    if (const OzmCompRepScopePtr pzScope = pOwner->FindBelongingCompRepScope()) {
        const OzmEditUnderWay zUnderWay(*pzScope);
        st_SetBackNetOfChildren(pzScope.Get(), pUse);
        OzmRUHObserverForBackNet::SetElementId(pzScope.Get(), pUse);
    }
} catch (...) {
    RethrowLogged(kOnPostAttach);
}

template <class Shared, class Use>
void st_OnSharedAttached(Shared* pShared, Use* pUse) try {
    OzmRUHObserverForUbrBackNet::OnPostAttach(pShared, pUse);
    st_ChainChild(pUse->FindBelongingCompRepScope().Get(), pShared);
} catch (...) {
    RethrowLogged(kOnPostAttach);
}

/// Moves the shared element to the next scope that uses it, if the leaving use is the last one in its own.
template <class Use, class Shared>
void st_OnUseLeaving(Use* pUse, OzmSmartPtr<Shared, 1> (Use::*pfnGetShared)() const,
                     OzmSmartPtr<Use, 1> (Use::*pfnGetNextUse)() const, const char* pszLogName) try {
    const OzmCompRepScopePtr pzScope = pUse->FindBelongingCompRepScope();
    const OzmSmartPtr<Shared, 1> pzShared = (pUse->*pfnGetShared)();
    if (!pzScope || !pzShared || pzShared->GetCompRepBackNet() != pzScope->GetBackNet()) return;

    OzmCompRepScopePtr pzNextScope;
    for (auto pzOther = (pUse->*pfnGetNextUse)(); pzOther != pUse; pzOther = (pzOther.Get()->*pfnGetNextUse)()) {
        OzmCompRepScopePtr pzOtherScope = pzOther->FindBelongingCompRepScope();
        if (pzOtherScope == pzScope) return;
        if (!pzNextScope) pzNextScope = std::move(pzOtherScope);
    }
    st_SetBackNetUpToDown(pzNextScope.Get(), pzShared.Get());
} catch (...) {
    RethrowLogged(pszLogName);
}

void st_OnShapeChanging(OzmElement* pElement, const char* pszLogName) try {
    pElement->PreChange();
    pElement->NotifyViewChanging();
} catch (...) {
    RethrowLogged(pszLogName);
}

/// What the numbering asks of an element's class.
struct NumberingFacts {
    enum class Shared : std::uint8_t { NONE, VERTEX, EDGE, FACE };

    bool bNumbered = false;         ///< It gets a number: a child element of a representation, or a polygon face.
    bool bInBackNet = false;        ///< A shell or a loop, which has no number but a place in the back net.
    bool bReachedOnce = false;      ///< Polygon data, which one walk cannot reach twice.
    bool bBelowShells = false;      ///< A face, edge or vertex, a use of one, a loop, or a topological surface.
    Shared eShared = Shared::NONE;  ///< An element that uses share, which only its scope's uses renumber.
};

bool st_IsNumbered(const OzmRuntimeClass& zClass) {
    return zClass.IsDerivedFrom(&classOzmCompRepChildElement) || zClass.IsDerivedFrom(&classOzmPolygonFace);
}

bool st_IsInBackNetUnnumbered(const OzmRuntimeClass& zClass) {
    return zClass.IsDerivedFrom(&classOzmBrepShell) || zClass.IsDerivedFrom(&classOzmBrepLoop);
}

bool st_IsBelowShells(const OzmRuntimeClass& zClass) {
    for (const OzmRuntimeClass* pzKind :
         {&classOzmBrepTFace, &classOzmBrepFace, &classOzmBrepLoop, &classOzmBrepTEdge, &classOzmBrepEdge,
          &classOzmBrepTVertex, &classOzmBrepVertex, &classOzmBrepTSurface}) {
        if (zClass.IsDerivedFrom(pzKind)) return true;
    }
    return false;
}

NumberingFacts st_FactsOf(const OzmRuntimeClass& zClass) {
    const auto is = [&zClass](const OzmRuntimeClass& zKind) { return zClass.IsDerivedFrom(&zKind); };
    NumberingFacts zFacts;
    zFacts.bNumbered = st_IsNumbered(zClass);
    zFacts.bInBackNet = st_IsInBackNetUnnumbered(zClass);
    zFacts.bReachedOnce = is(classOzmPolygonVolume) || is(classOzmPolygonFace) || is(classOzmMultiPoint) ||
                          is(classOzmMultiPolyline) || is(classOzmTriangleSetSection);
    zFacts.bBelowShells = st_IsBelowShells(zClass);
    if (is(classOzmBrepVertex)) {
        zFacts.eShared = NumberingFacts::Shared::VERTEX;
    } else if (is(classOzmBrepEdge)) {
        zFacts.eShared = NumberingFacts::Shared::EDGE;
    } else if (is(classOzmBrepFace)) {
        zFacts.eShared = NumberingFacts::Shared::FACE;
    }
    return zFacts;
}

/// The facts of the few classes that one walk meets, each found once.
class NumberingFactsOfClasses {
public:
    const NumberingFacts& Of(const OzmElement& zElement) {
        const OzmRuntimeClass* pClass = zElement.GetOzmRuntimeClass();
        for (std::size_t i = 0; i < m_nKnown; ++i) {
            if (m_zKnown[i].first == pClass) return m_zKnown[i].second;
        }
        if (m_nKnown == m_zKnown.size()) return m_zUncounted = st_FactsOf(*pClass);
        m_zKnown[m_nKnown] = {pClass, st_FactsOf(*pClass)};
        return m_zKnown[m_nKnown++].second;
    }

private:
    std::array<std::pair<const OzmRuntimeClass*, NumberingFacts>, 16> m_zKnown{};
    std::size_t m_nKnown = 0;
    NumberingFacts m_zUncounted;
};

/// False for a vertex, edge or face that has a use outside the scope.
bool st_IsParentElementOwnerSame(OzmCompRepScope* pScope, OzmElement* pElement, NumberingFacts::Shared eShared) try {
    const auto areAllInScope = [pScope](const auto& zUses) {
        return std::all_of(zUses.begin(), zUses.end(),
                           [pScope](const auto& pzUse) { return pzUse->FindBelongingCompRepScope() == pScope; });
    };
    switch (eShared) {
        case NumberingFacts::Shared::VERTEX:
            return areAllInScope(static_cast<OzmBrepVertex*>(pElement)->GetTVertexList());
        case NumberingFacts::Shared::EDGE:
            return areAllInScope(static_cast<OzmBrepEdge*>(pElement)->GetTEdgeList());
        case NumberingFacts::Shared::FACE:
            return areAllInScope(static_cast<OzmBrepFace*>(pElement)->GetTFaceList());
        case NumberingFacts::Shared::NONE:
            break;
    }
    return true;
} catch (...) {
    RethrowLogged("st_IsParentElementOwnerSame");
}

// Asked on every link in a representation, so it takes no counted pointers.
bool st_IsRecordingUndo(const OzmObject& zObject) {
    const OzmObjectFamily* pzFamily = zObject.GetObjectFamily();
    const OzmModelSession* pzSession = pzFamily ? pzFamily->GetModelSession() : nullptr;
    const OzmUndoManager* pzUndo = pzSession ? pzSession->GetUndoManager() : nullptr;
    return pzUndo && pzUndo->IsEnable();
}

/// Set once a counter in this process has few ids left. Until then no link needs to count the ids it takes.
constinit std::atomic<bool> st_bFewIdsLeft{false};

template <class Top, class Anchor>
void st_RequireIdsToJoin(Anchor* pAnchor, Top* pTop);

/// Before a link that brings `pTop` and what is below it into the scope that `pAnchor` belongs to, readies what the
/// post-attach hook will do there, so that once the link is made nothing needs memory: with undo on it records all
/// that registering and numbering will change, and for a shell that had an id it makes the room that numbering it
/// afresh needs, in the place that the linking call keeps for it. Parts and shared elements join only when they are
/// not registered there; a use, which no back net lists, is numbered in any case.
template <class Top, class Anchor>
void st_PrepareToJoin(Anchor* pAnchor, Top* pTop) try {
    if (st_bFewIdsLeft.load(std::memory_order_relaxed)) st_RequireIdsToJoin(pAnchor, pTop);
    // The relation has just recorded the element, so that it is dirty exactly when undo records this edit. Most links
    // need neither records nor room, and pay for no more than that question.
    const bool bRoom = std::is_same_v<Top, OzmBrepShell> && pTop->GetId() >= 0;
    if (!pTop->IsDirty() && !bRoom) return;
    const bool bRecord = st_IsRecordingUndo(*pTop);
    if (!bRecord && !bRoom) return;
    const OzmCompRepScopePtr pzScope = pAnchor->FindBelongingCompRepScope();
    if (!pzScope) return;
    if constexpr (requires(const Top& zTop) { zTop.GetCompRepBackNet(); }) {
        if (pTop->GetCompRepBackNet() == pzScope->GetBackNet()) return;
    }
    auto zWalk = JoinBackNetWalk::Recording(*pzScope, bRecord, /*bNumbering=*/true, pTop->GetId() >= 0);
    zWalk.VisitUpToDown(OzmSmartPtr<Top, 1>(pTop));
    if (bRecord && zWalk.m_nReached != 0) pzScope->PreChange();
    if (bRoom) NumberingRoomPlace::Fill(zWalk.m_nReached);
} catch (...) {
    RethrowLogged("OzmRUHObserverForBackNet::OnPreAttach");
}

// Undo must bring ids back too, also those of elements that the edit touched in no other way.
void st_Number(OzmCompRepScope& zScope, OzmElement& zElement, bool bNumbered, bool bRecord) try {
    if (!bNumbered && zElement.GetId() == 0) return;
    if (bRecord) {
        if (bNumbered) zScope.PreChange();
        zElement.PreChange();
    }
    zElement.SetId(bNumbered ? zScope.IncreaseBrepId() : 0);
} catch (...) {
    RethrowLogged("OzmRUHObserverForBackNet::SetElementIdImpl");
}

constinit thread_local NumberingRoom* st_pzRoom = nullptr;
constinit thread_local NumberingRoomPlace* st_pzPlace = nullptr;

/// The numbering walk from an element that joins a representation, in one of two modes. Recording, before the link is
/// made: it goes, once each, to all that numbering the element anew reaches, the element and what it holds, with
/// `bRecord` records what numbering changes there, and notes in room of its own the elements that a numbering walk
/// notes, for the room that numbering needs. Applying, once the link is made: it numbers the element and what is
/// below it; below a new element it goes only into what has no id yet, below one that had an id into all.
class NumberingWalk : public OzmCompRepVisitor {
public:
    static NumberingWalk Recording(bool bRecord) { return {false, nullptr, true, true, bRecord}; }
    static NumberingWalk Applying(OzmCompRepScope* pScope, bool bRenumber, bool bMayRevisit) {
        return {true, pScope, bRenumber, bMayRevisit, pScope && st_IsRecordingUndo(*pScope)};
    }
    ~NumberingWalk() override {
        if (m_pzRoom != &m_zVisited) NumberingRoom::Give();
    }
    NumberingWalk(const NumberingWalk&) = delete;
    NumberingWalk& operator=(const NumberingWalk&) = delete;

    /// Walks from the element afresh, forgetting only what the walk before noted, and answers how many elements this
    /// one noted.
    std::size_t Walk(OzmElement* pElement) {
        m_pzRoom->Clear();
        DoOperation(pElement);
        return m_pzRoom->GetCount();
    }

    /// While recording: the elements that the walks so far reached that numbering gives an id, each once a walk.
    std::size_t m_nNumbered = 0;

private:
    NumberingWalk(bool bApplying, OzmCompRepScope* pScope, bool bRenumber, bool bMayRevisit, bool bRecord)
        : m_pzCompRepScope(pScope),
          m_bApplying(bApplying),
          m_bRenumber(bRenumber),
          m_bMayRevisit(bMayRevisit),
          m_bRecord(bRecord),
          m_pzRoom(bApplying && bRenumber && bMayRevisit ? NumberingRoom::Take() : nullptr) {
        if (!m_pzRoom) m_pzRoom = &m_zVisited;
    }

    void OnPreOperation() override try {
        if (m_bApplying) OZN_ASSERT(m_pzCompRepScope);
    } catch (...) {
        RethrowLogged("SetElementIdVisitor::OnPreOperation");
    }

    bool OnElementOperation(OzmElement* pElement) override try {
        if (!m_bRenumber && pElement->GetId() >= 0) return false;
        const NumberingFacts& zFacts = m_zClasses.Of(*pElement);
        if (m_bRenumber && !IsFirstVisit(pElement, zFacts)) return false;
        if (!m_bApplying) {
            const bool bChanges = zFacts.bNumbered || zFacts.bInBackNet || pElement->GetId() != 0;
            if (m_bRecord && bChanges) pElement->PreChange();
            if (zFacts.bNumbered) ++m_nNumbered;
        } else if (!m_bRenumber || st_IsParentElementOwnerSame(m_pzCompRepScope, pElement, zFacts.eShared)) {
            st_Number(*m_pzCompRepScope, *pElement, zFacts.bNumbered, m_bRecord);
        }
        return true;
    } catch (...) {
        RethrowLogged("SetElementIdVisitor::OnElementOperation");
    }

    /// Only B-rep elements can be reached twice in one walk; the others are renumbered without memory, so that a move
    /// of polygon data can be made whole. A move that made room ahead keeps track of B-rep elements there.
    bool IsFirstVisit(const OzmElement* pElement, const NumberingFacts& zFacts) {
        if (!m_bMayRevisit || zFacts.bReachedOnce) return true;
        return !std::exchange((*m_pzRoom)[pElement], true);
    }

    OzmCompRepScope* m_pzCompRepScope;  ///< Null while recording.
    bool m_bApplying;
    bool m_bRenumber;
    bool m_bMayRevisit;
    bool m_bRecord;                  ///< Asked once for the walk.
    FlatPointerMap<bool>* m_pzRoom;  ///< The room that an edit made, or m_zVisited.
    FlatPointerMap<bool> m_zVisited;
    NumberingFactsOfClasses m_zClasses;
};

/// At least as many ids as numbering the element in a representation takes: numbering it anew reaches no more.
std::size_t st_CountIds(OzmElement& zTop) {
    NumberingWalk zWalk = NumberingWalk::Recording(false);
    zWalk.Walk(&zTop);
    return zWalk.m_nNumbered;
}

/// Refuses the link of `pTop` into the scope that `pAnchor` belongs to when there are too few ids left for numbering
/// it there. A part that is registered there already is not numbered again.
template <class Top, class Anchor>
void st_RequireIdsToJoin(Anchor* pAnchor, Top* pTop) {
    const OzmCompRepScopePtr pzScope = pAnchor->FindBelongingCompRepScope();
    if (!pzScope) return;
    if constexpr (requires(const Top& zTop) { zTop.GetCompRepBackNet(); }) {
        if (pTop->GetCompRepBackNet() == pzScope->GetBackNet()) return;
    }
    OzmAssemblyAccess::RequireIdsToNumber(*pzScope, [pTop] { return st_CountIds(*pTop); });
}

}  // namespace

// ---- Numbering ----

void NoteFewIdsLeft() noexcept { st_bFewIdsLeft.store(true, std::memory_order_relaxed); }

void RequireIdsToTakeIn(OzmCompRepScope& zScope, std::span<const OzmCompRepChildElementPtr> zChildren) try {
    OzmAssemblyAccess::RequireIdsToNumber(zScope, [&] {
        std::size_t nIds = 0;
        for (const OzmCompRepChildElementPtr& pzChild : zChildren) {
            // A B-rep child that the scope's back net holds already is not numbered again.
            bool bRegistered = false;
            st_AsBrepChild(*pzChild,
                           [&](auto* pTyped) { bRegistered = pTyped->GetCompRepBackNet() == zScope.GetBackNet(); });
            if (!bRegistered) nIds += st_CountIds(*pzChild);
        }
        return nIds;
    });
} catch (...) {
    RethrowLogged("OzmRUHObserverForBackNet::RequireIdsToTakeIn");
}

bool ChangesWithNumbering(const OzmElement& zElement) {
    const OzmRuntimeClass& zClass = *zElement.GetOzmRuntimeClass();
    return st_IsNumbered(zClass) || st_IsInBackNetUnnumbered(zClass) || zElement.GetId() != 0;
}

std::size_t PrepareNumbering(std::span<const OzmCompRepChildElementPtr> zChildren, bool bRecord) {
    NumberingWalk zWalk = NumberingWalk::Recording(bRecord);
    std::size_t nMost = 0;
    for (const OzmCompRepChildElementPtr& pzChild : zChildren) nMost = std::max(nMost, zWalk.Walk(pzChild.Get()));
    return nMost;
}

std::size_t PrepareToJoinBackNet(OzmCompRepScope& zScope, OzmCompRepChildElement& zChild) try {
    // A child without an id is numbered by the ids below it, which takes no memory; only one that had an id is
    // numbered afresh and needs room to note what it visited. Without undo nothing is recorded, so neither needs the
    // walk.
    const bool bRenumber = zChild.GetId() >= 0;
    const bool bRecord = st_IsRecordingUndo(zScope);
    if (!bRenumber && !bRecord) return 0;
    auto zWalk = JoinBackNetWalk::Recording(zScope, bRecord);
    const bool bBrep =
        st_AsBrepChild(zChild, [&]<class X>(X* pTyped) { zWalk.VisitUpToDown(OzmSmartPtr<X, 1>(pTyped)); });
    if (bBrep) {
        if (zWalk.m_nReached != 0 && bRecord) zScope.PreChange();
        return bRenumber ? zWalk.m_nReached : 0;
    }
    // A polygon volume's faces are numbered with it; the link records the volume and the scope, and the numbering
    // notes nothing, so they need no room. A cloud or a polyline set is numbered alone.
    const auto* pVolume = OzaDynamicCast<OzmPolygonVolume>(&zChild);
    if (bRecord && pVolume) {
        for (const OzmPolygonFacePtr& pzFace : pVolume->GetFaceList()) {
            if (bRenumber || pzFace->GetId() < 0) pzFace->PreChange();
        }
    }
    return 0;
} catch (...) {
    RethrowLogged("OzmRUHObserverForBackNet::PrepareToJoinBackNet");
}

NumberingRoom::NumberingRoom(std::size_t nElements) : m_pzOuter(st_pzRoom) {
    m_zVisited.Reserve(nElements);
    st_pzRoom = this;
}

NumberingRoom::~NumberingRoom() { st_pzRoom = m_pzOuter; }

FlatPointerMap<bool>* NumberingRoom::Take() noexcept {
    if (!st_pzRoom || st_pzRoom->m_bTaken) return nullptr;
    st_pzRoom->m_bTaken = true;
    st_pzRoom->m_zVisited.Clear();
    return &st_pzRoom->m_zVisited;
}

void NumberingRoom::Give() noexcept { st_pzRoom->m_bTaken = false; }

bool NumberingRoom::IsMade() noexcept { return st_pzRoom != nullptr; }

NumberingRoomPlace::NumberingRoomPlace() noexcept : m_pzOuter(st_pzPlace) { st_pzPlace = this; }

NumberingRoomPlace::~NumberingRoomPlace() { st_pzPlace = m_pzOuter; }

void NumberingRoomPlace::Fill(std::size_t nElements) {
    if (st_pzPlace && !st_pzPlace->m_zRoom) st_pzPlace->m_zRoom.emplace(nElements);
}

void OzmRUHObserverForBackNet::SetElementId(OzmCompRepScope* pScope, OzmElement* pElement) try {
    // The walk enters a face, edge or vertex only from its first use, so that it can reach an element twice only
    // through a topological surface that several of its faces share, which needs a volume or a shell above them. From
    // anything else it renumbers without noting what it visited, and so without memory.
    const bool bRenumber = pElement && pElement->GetId() >= 0;
    const bool bMayRevisit = bRenumber && !st_IsBelowShells(*pElement->GetOzmRuntimeClass());
    NumberingWalk::Applying(pScope, bRenumber, bMayRevisit).Walk(pElement);
} catch (...) {
    RethrowLogged("OzmRUHObserverForBackNet::SetElementId");
}

void OzmRUHObserverForBackNet::SetElementIdImpl(OzmCompRepScope* pScope, OzmElement* pElement) {
    st_Number(*pScope, *pElement, st_IsNumbered(*pElement->GetOzmRuntimeClass()), st_IsRecordingUndo(*pScope));
}

// ---- Attaching ----

void OzmRUHObserverForUbrBackNet::OnPostAttach(OzmElement* pFirst, OzmElement* pSecond) try {
    pFirst->NotifyAttachToUbrBackNet();
    pSecond->NotifyAttachToUbrBackNet();
} catch (...) {
    RethrowLogged("OzmRUHObserverForUbrBackNet::OnPostAttach");
}

void OzmRUHObserverForUbrBackNet::OnPostAttach(OzmCompRepScope*, OzmElement* pElement) try {
    pElement->NotifyAttachToUbrBackNet();
} catch (...) {
    RethrowLogged("OzmRUHObserverForUbrBackNet::OnPostAttach");
}

void OzmRUHObserverForUbrBackNet::OnPostDetach(OzmElement* pElement) try {
    pElement->NotifyDetachFromUbrBackNet();
} catch (...) {
    RethrowLogged("OzmRUHObserverForUbrBackNet::OnPostDetach");
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmCompRepScope* pScope, OzmCompRepChildElement* pElement) try {
    OzmRUHObserverForUbrBackNet::OnPostAttach(pScope, pElement);
    if (st_AsBrepChild(*pElement, [pScope](auto* pTyped) { st_ChainChild(pScope, pTyped); })) return;
    if (pElement->IsKindOf(&classOzmMultiPoint) || pElement->IsKindOf(&classOzmMultiPolyline)) {
        SetElementIdImpl(pScope, pElement);
    } else if (pElement->IsKindOf(&classOzmPolygonVolume)) {
        SetElementId(pScope, pElement);
    }
} catch (...) {
    RethrowLogged(kOnPostAttach);
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmPolygonVolume* pVolume, OzmPolygonFace* pFace) try {
    OzmRUHObserverForUbrBackNet::OnPostAttach(pVolume, pFace);
    if (const OzmCompRepScopePtr pzScope = pVolume->GetOwnerCompRepScope()) SetElementIdImpl(pzScope.Get(), pFace);
} catch (...) {
    RethrowLogged(kOnPostAttach);
}

void OzmRUHObserverForBackNet::OnPreAttach(OzmPolygonVolume* pVolume, OzmPolygonFace*) try {
    // The relation records the volume and the face itself; numbering the face after the link also changes the
    // scope's counter.
    const OzmCompRepScopePtr pzScope = pVolume->GetOwnerCompRepScope();
    if (!pzScope) return;
    OzmAssemblyAccess::RequireIdsToNumber(*pzScope, [] { return std::size_t{1}; });
    if (st_IsRecordingUndo(*pzScope)) pzScope->PreChange();
} catch (...) {
    RethrowLogged("OzmRUHObserverForBackNet::OnPreAttach");
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmBrepVolume* pVolume, OzmBrepShell* pShell) {
    st_OnPartAttached(pVolume, pShell);
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmBrepShell* pShell, OzmBrepTFace* pTFace) {
    st_OnUseAttached(pShell, pTFace);
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmBrepFace* pFace, OzmBrepLoop* pLoop) { st_OnPartAttached(pFace, pLoop); }

void OzmRUHObserverForBackNet::OnPostAttach(OzmBrepLoop* pLoop, OzmBrepTEdge* pTEdge) {
    st_OnUseAttached(pLoop, pTEdge);
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmBrepEdge* pEdge, OzmBrepTVertex* pTVertex) {
    st_OnUseAttached(pEdge, pTVertex);
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmBrepFace* pFace, OzmBrepTFace* pTFace) {
    st_OnSharedAttached(pFace, pTFace);
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmBrepTSurface* pTSurface, OzmBrepFace* pFace) {
    st_OnSharedAttached(pTSurface, pFace);
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmBrepEdge* pEdge, OzmBrepTEdge* pTEdge) {
    st_OnSharedAttached(pEdge, pTEdge);
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmBrepVertex* pVertex, OzmBrepTVertex* pTVertex) {
    st_OnSharedAttached(pVertex, pTVertex);
}

void OzmRUHObserverForBackNet::OnPreAttach(OzmBrepVolume* pVolume, OzmBrepShell* pShell) {
    st_PrepareToJoin(pVolume, pShell);
}

void OzmRUHObserverForBackNet::OnPreAttach(OzmBrepShell* pShell, OzmBrepTFace* pTFace) {
    st_PrepareToJoin(pShell, pTFace);
}

void OzmRUHObserverForBackNet::OnPreAttach(OzmBrepFace* pFace, OzmBrepLoop* pLoop) { st_PrepareToJoin(pFace, pLoop); }

void OzmRUHObserverForBackNet::OnPreAttach(OzmBrepLoop* pLoop, OzmBrepTEdge* pTEdge) {
    st_PrepareToJoin(pLoop, pTEdge);
}

void OzmRUHObserverForBackNet::OnPreAttach(OzmBrepEdge* pEdge, OzmBrepTVertex* pTVertex) {
    st_PrepareToJoin(pEdge, pTVertex);
}

void OzmRUHObserverForBackNet::OnPreAttach(OzmBrepFace* pFace, OzmBrepTFace* pTFace) {
    st_PrepareToJoin(pTFace, pFace);
}

void OzmRUHObserverForBackNet::OnPreAttach(OzmBrepTSurface* pTSurface, OzmBrepFace* pFace) {
    st_PrepareToJoin(pFace, pTSurface);
}

void OzmRUHObserverForBackNet::OnPreAttach(OzmBrepEdge* pEdge, OzmBrepTEdge* pTEdge) {
    st_PrepareToJoin(pTEdge, pEdge);
}

void OzmRUHObserverForBackNet::OnPreAttach(OzmBrepVertex* pVertex, OzmBrepTVertex* pTVertex) {
    st_PrepareToJoin(pTVertex, pVertex);
}

// ---- Changes of shape ----

void OzmBrepFaceToLoopRUHObserverForShapeChanged::OnPreChange(OzmBrepFace* pFace) {
    st_OnShapeChanging(pFace, "OzmBrepFaceToLoopRUHObserverForShapeChanged::OnPreChange");
}

void OzmBrepLoopToTEdgeRUHObserverForShapeChanged::OnPreChange(OzmBrepLoop* pLoop) {
    st_OnShapeChanging(pLoop, "OzmBrepLoopToTEdgeRUHObserverForShapeChanged::OnPreChange");
}

void OzmRUH1To1ObserverForShapeChanged::OnPreChange(OzmBrepEdge* pEdge) {
    st_OnShapeChanging(pEdge, "OzmRUH1To1ObserverForShapeChanged::OnPreChange");
}

void OzmRUH1To1ObserverForShapeChanged::OnPreChange(OzmBrepTEdge* pTEdge) {
    st_OnShapeChanging(pTEdge, "OzmRUH1To1ObserverForShapeChanged::OnPreChange");
}

void OzmRUH1To1ObserverForShapeChanged::OnPreChange(OzmBrepTSurface* pTSurface) {
    st_OnShapeChanging(pTSurface, "OzmRUH1To1ObserverForShapeChanged::OnPreChange");
}

void OzmRUH1To1ObserverForShapeChanged::OnPreChange(OzmBrepVertex* pVertex) {
    st_OnShapeChanging(pVertex, "OzmRUH1To1ObserverForShapeChanged::OnPreChange");
}

void OzmRUHNTo1ObserverForCompRepBackNet::OnPreChange(OzmBrepTEdge* pTEdge) {
    st_OnShapeChanging(pTEdge, "OzmRUHNTo1ObserverForCompRepBackNet::OnPreChange");
}

void OzmBrepTSurfaceToFaceRUHObserver::OnPreChange(OzmBrepFace* pFace) {
    st_OnShapeChanging(pFace, "OzmBrepTSurfaceToFaceRUHObserver::OnPreChange");
}

// ---- Uses that leave ----

void OzmRUHNTo1ObserverForCompRepBackNet::OnPreDetach(OzmBrepTFace* pTFace) {
    st_OnUseLeaving(pTFace, &OzmBrepTFace::GetFace, &OzmBrepTFace::GetNextTFaceInFace,
                    "OzmRUHNTo1ObserverForCompRepBackNet::OnPreDetach");
}

void OzmRUHNTo1ObserverForCompRepBackNet::OnPreDetach(OzmBrepTEdge* pTEdge) {
    st_OnUseLeaving(pTEdge, &OzmBrepTEdge::GetEdge, &OzmBrepTEdge::GetNextTEdgeInEdge,
                    "OzmRUHNTo1ObserverForCompRepBackNet::OnPreDetach");
}

void OzmRUHNTo1ObserverForCompRepBackNet::OnPreDetach(OzmBrepTVertex* pTVertex) {
    st_OnUseLeaving(pTVertex, &OzmBrepTVertex::GetVertex, &OzmBrepTVertex::GetNextTVertexInVertex,
                    "OzmRUHNTo1ObserverForCompRepBackNet::OnPreDetach");
}

void OzmBrepTSurfaceToFaceRUHObserver::OnPreDetach(OzmBrepFace* pFace) {
    st_OnUseLeaving(pFace, &OzmBrepFace::GetTSurface, &OzmBrepFace::GetNextFaceInTSurface,
                    "OzmBrepTSurfaceToFaceRUHObserver::OnPreDetach");
}

}  // namespace ozn
