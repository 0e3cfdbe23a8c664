#include "ozn/assembly/OzmAssembly.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ozn/assembly/OzmAsmInst.h"
#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/representation/OzmRUHObserverForBackNet.h"
#include "ozn_assembly/GraphSupport.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {

constexpr Pairing kOccurrencePairing{&OzmModelSession::GetConnectOccurrenceAssemblyMeaningCode, "nOccurrence < 2",
                                     "nAssembly < 2"};

namespace {

/// Whether an instance that places `zChild` in `zParent` would have an assembly hold itself: the child is the parent,
/// or one of the assemblies that hold the parent, however far up. Each of those is looked at once.
bool st_WouldHoldItself(const OzmAssembly& zParent, const OzmAssembly& zChild) {
    if (&zParent == &zChild) return true;
    if (zParent.GetParentAsmInstList().empty()) return false;  // The common case of building from the top.
    std::unordered_set<const OzmAssembly*> zSeen{&zParent};
    std::vector<const OzmAssembly*> zPending{&zParent};
    while (!zPending.empty()) {
        const OzmAssembly* pAssembly = zPending.back();
        zPending.pop_back();
        if (pAssembly == &zChild) return true;
        for (const OzmAsmInstPtr& pzAbove : pAssembly->GetParentAsmInstList()) {
            const OzmAssemblyPtr pzOuter = pzAbove->GetParentAssembly();
            if (pzOuter && zSeen.insert(pzOuter.Get()).second) zPending.push_back(pzOuter.Get());
        }
    }
    return false;
}

constexpr const char* kWouldHoldItself = "an assembly would hold itself";

/// What documents being read on this thread have brought in and not yet had checked, with the archive of each. The
/// reader keeps all of it alive until the check.
thread_local std::vector<std::pair<const OzmArchive*, OzmElement*>> tl_zGraphNodesRead;

/// Finds every instance that closes a ring of assemblies, down from the given ones; each assembly is entered once.
std::vector<OzmAsmInst*> st_FindRingClosers(const std::vector<const OzmAssembly*>& zStarts) {
    enum class Mark : std::uint8_t { OPEN, DONE };
    std::unordered_map<const OzmAssembly*, Mark> zMarks;
    // The frames of the walk, each with where its instances begin in `zNext`.
    std::vector<std::pair<const OzmAssembly*, std::size_t>> zFrames;
    std::vector<OzmAsmInst*> zNext;
    std::vector<OzmAsmInst*> zClosers;
    const auto enter = [&](const OzmAssembly* pAssembly) {
        zMarks.emplace(pAssembly, Mark::OPEN);
        zFrames.emplace_back(pAssembly, zNext.size());
        for (const OzmAsmInstPtr& pzInst : pAssembly->GetChildAsmInstList()) zNext.push_back(pzInst.Get());
    };
    for (const OzmAssembly* pStart : zStarts) {
        if (zMarks.contains(pStart)) continue;
        enter(pStart);
        while (!zFrames.empty()) {
            if (zNext.size() == zFrames.back().second) {
                zMarks[zFrames.back().first] = Mark::DONE;
                zFrames.pop_back();
                continue;
            }
            OzmAsmInst* pInst = zNext.back();
            zNext.pop_back();
            const OzmAssemblyPtr pzChild = pInst->GetChildAssembly();
            if (!pzChild) continue;
            const auto itMark = zMarks.find(pzChild.Get());
            if (itMark == zMarks.end()) {
                enter(pzChild.Get());
            } else if (itMark->second == Mark::OPEN) {
                zClosers.push_back(pInst);
            }
        }
    }
    return zClosers;
}

}  // namespace

void NoteGraphNodeRead(const OzmArchive& ar, OzmElement& zNode) { tl_zGraphNodesRead.emplace_back(&ar, &zNode); }

void ForgetGraphNodesRead(const OzmArchive& ar) noexcept {
    std::erase_if(tl_zGraphNodesRead, [&](const auto& zNoted) { return zNoted.first == &ar; });
}

void RefuseAssembliesHoldingThemselves(const OzmArchive& ar) {
    if (tl_zGraphNodesRead.empty()) return;
    // A ring closes through a link that this top object brought in, so it runs through an assembly read here, or
    // through the parent of an instance read here.
    std::vector<const OzmAssembly*> zStarts;
    try {
        for (const auto& [pArchive, pNode] : tl_zGraphNodesRead) {
            if (pArchive != &ar) continue;
            if (const auto* pAssembly = dynamic_cast<const OzmAssembly*>(pNode)) {
                zStarts.push_back(pAssembly);
            } else if (const auto* pInst = dynamic_cast<const OzmAsmInst*>(pNode)) {
                if (const OzmAssemblyPtr pzParent = pInst->GetParentAssembly()) zStarts.push_back(pzParent.Get());
            }
        }
    } catch (...) {
        ForgetGraphNodesRead(ar);
        throw;
    }
    ForgetGraphNodesRead(ar);
    const std::vector<OzmAsmInst*> zClosers = st_FindRingClosers(zStarts);
    // Its members would hold each other alive, and some may have come with an earlier top object.
    for (OzmAsmInst* pInst : zClosers) pInst->DropLinksOfRefusedLoadForNoxInternalUse();
    OZN_REQUIRE(zClosers.empty(), "an assembly holds itself");
}

OzmAssembly::OzmAssembly() : m_zChildAsmInstsRUH(this), m_zParentAsmInstsRUH(this) {}

OzmAssembly::~OzmAssembly() = default;

bool OzmAssembly::IsDeletedObject() const { return false; }
_tag_TQ_ELMTYP OzmAssembly::GetRyl2ElementType() { return TQ_ELMTYP_ASSEMBLY; }

// ---- The instances in this assembly ----

bool OzmAssembly::IsSetChildAsmInst(const OzmAsmInstPtr& pzChildAsmInst) const try {
    OZN_ASSERT(!pzChildAsmInst.IsNull());
    return pzChildAsmInst->m_zParentAssemblyRUH.GetRawPair() == this;
} catch (...) {
    RethrowLogged("OzmAssembly::IsSetChildAsmInst");
}

void OzmAssembly::AddChildAsmInst(const OzmAsmInstPtr& pzChildAsmInst) try {
    OZN_ASSERT(!pzChildAsmInst.IsNull());
    const OzmAssemblyPtr pzChild = pzChildAsmInst->GetChildAssembly();
    OZN_REQUIRE(!pzChild || !st_WouldHoldItself(*this, *pzChild), kWouldHoldItself);
    GetChildAsmInstRUHList().Insert(nullptr, &pzChildAsmInst->m_zParentAssemblyRUH);
    // A plug-in that fails once the link is made hears of it when the placement is whole.
    OzmChangeUnderWay zChange(*this);
    CallPluginHook(
        *this, [&] { GetObjectPlugin()->OnPostAttachChildAsmInstToAssembly(pzChildAsmInst.Get(), this); },
        "OzmAssembly::AddChildAsmInst");
    if (!GetObjectPlugin()->OnIsMaintainingRyl3AssemblyStructure()) return zChange.Finish();
    try {
        CreateOccurrenceInstance(pzChildAsmInst);
    } catch (...) {
        // A placement whose occurrence instance cannot be made is not made at all.
        pzChildAsmInst->m_zParentAssemblyRUH.Detach(true);
        throw;
    }
    zChange.Finish();
} catch (...) {
    RethrowLogged("OzmAssembly::AddChildAsmInst");
}

void OzmAssembly::RemoveChildAsmInst(const OzmAsmInstPtr& pzChildAsmInst) try {
    if (!IsSetChildAsmInst(pzChildAsmInst)) return;
    CallPluginHook(
        *this, [&] { GetObjectPlugin()->OnPreDetachChildAsmInstFromAssembly(pzChildAsmInst.Get(), this); },
        "OzmAssembly::RemoveChildAsmInst");
    // Once the occurrence instance has begun to go, the placement goes too: a record that fails after the first change
    // costs the history rather than stopping the removal halfway.
    const OzmObjectAccess::ElementDeletionScope zRemoval(*this);
    if (GetObjectPlugin()->OnIsMaintainingRyl3AssemblyStructure()) DeleteOccurrenceInstance(pzChildAsmInst);
    pzChildAsmInst->m_zParentAssemblyRUH.Detach(true);
} catch (...) {
    RethrowLogged("OzmAssembly::RemoveChildAsmInst");
}

void OzmAssembly::RemoveAllChildAsmInst() try {
    // From the front rather than from a copy of the list, which would need memory where a finalising assembly has
    // nobody to report its failure to. Each removal takes its instance out of the list.
    while (const auto* pFirst = m_zChildAsmInstsRUH.GetFirstRUH()) RemoveChildAsmInst(pFirst->GetRawObject());
} catch (...) {
    RethrowLogged("OzmAssembly::RemoveAllChildAsmInst");
}

// ---- The instances of this assembly ----

bool OzmAssembly::IsSetParentAsmInst(const OzmAsmInstPtr& pzParentAsmInst) const try {
    OZN_ASSERT(!pzParentAsmInst.IsNull());
    return pzParentAsmInst->m_zChildAssemblyRUH.GetRawPair() == this;
} catch (...) {
    RethrowLogged("OzmAssembly::IsSetParentAsmInst");
}

void OzmAssembly::AddParentAsmInst(const OzmAsmInstPtr& pzParentAsmInst) try {
    OZN_ASSERT(!pzParentAsmInst.IsNull());
    const OzmAssemblyPtr pzParent = pzParentAsmInst->GetParentAssembly();
    OZN_REQUIRE(!pzParent || !st_WouldHoldItself(*pzParent, *this), kWouldHoldItself);
    GetParentAsmInstRUHList().Insert(nullptr, &pzParentAsmInst->m_zChildAssemblyRUH);
    OzmChangeUnderWay zChange(*this);
    CallPluginHook(
        *this, [&] { GetObjectPlugin()->OnPostAttachAssemblyToParentAsmInst(this, pzParentAsmInst.Get()); },
        "OzmAssembly::AddParentAsmInst");
    if (!GetObjectPlugin()->OnIsMaintainingRyl3AssemblyStructure()) return zChange.Finish();
    try {
        CreateOccurrenceInstance(pzParentAsmInst);
    } catch (...) {
        // As for a child: the placement goes again. The link may be all that holds us.
        const OzmAssemblyPtr pzSelf(this);
        pzParentAsmInst->m_zChildAssemblyRUH.Detach(true);
        throw;
    }
    zChange.Finish();
} catch (...) {
    RethrowLogged("OzmAssembly::AddParentAsmInst");
}

void OzmAssembly::RemoveParentAsmInst(const OzmAsmInstPtr& pzParentAsmInst) try {
    if (!IsSetParentAsmInst(pzParentAsmInst)) return;
    const OzmAssemblyPtr pzSelf(this);  // The link may be all that holds us.
    // Once the link has gone, so does the occurrence instance that it made, whatever cannot be recorded.
    const OzmObjectAccess::ElementDeletionScope zRemoval(*this);
    OzmChangeUnderWay zChange(*this);
    pzParentAsmInst->m_zChildAssemblyRUH.Detach(true);
    CallPluginHook(
        *this, [&] { GetObjectPlugin()->OnPreDetachAssemblyFromParentAsmInst(this, pzParentAsmInst.Get()); },
        "OzmAssembly::RemoveParentAsmInst");
    if (GetObjectPlugin()->OnIsMaintainingRyl3AssemblyStructure()) DeleteOccurrenceInstance(pzParentAsmInst);
    zChange.Finish();
} catch (...) {
    RethrowLogged("OzmAssembly::RemoveParentAsmInst");
}

void OzmAssembly::RemoveAllParentAsmInst() try {
    const OzmAssemblyPtr pzSelf(this);
    // As for the children: no copy of the list.
    while (const auto* pFirst = m_zParentAsmInstsRUH.GetFirstRUH()) RemoveParentAsmInst(pFirst->GetRawObject());
} catch (...) {
    RethrowLogged("OzmAssembly::RemoveAllParentAsmInst");
}

// ---- The occurrence side ----

void OzmAssembly::SetPairOccurrence(OzmOccurrencePtr pzOccurrence) try {
    OzmChangeUnderWay zChange(*this);
    kOccurrencePairing.Replace(pzOccurrence, *this);
    CallPluginHook(
        *this, [&] { GetObjectPlugin()->OnPostAttachOccurrenceToAssembly(pzOccurrence, this); },
        "OzmAssembly::SetPairOccurrence");
    zChange.Finish();
} catch (...) {
    RethrowLogged("OzmAssembly::SetPairOccurrence");
}

OzmOccurrencePtr OzmAssembly::GetPairOccurrence() const try {
    return kOccurrencePairing.FindMaster(*this).DynamicCast<OzmOccurrence>();
} catch (...) {
    RethrowLogged("OzmAssembly::GetPairOccurrence");
}

OzmAssemblyPtr OzaGetOzmAssemblyRelatedToOccurrence(const OzmOccurrencePtr& pzOccurrence) try {
    return pzOccurrence ? kOccurrencePairing.FindSlave(*pzOccurrence).DynamicCast<OzmAssembly>() : nullptr;
} catch (...) {
    RethrowLogged("OzaGetOzmAssemblyRelatedToOccurrence");
}

OzmComponentPtr OzmAssembly::GetAssemblyComponent() const {
    const OzmOccurrencePtr pzOccurrence = GetPairOccurrence();
    return pzOccurrence ? pzOccurrence->GetOriginalComponent() : nullptr;
}

OzmElementOwnerScopePtr OzmAssembly::GetElementOwnerScope() const try {
    const OzmOccurrencePtr pzOccurrence = GetPairOccurrence();
    return pzOccurrence ? pzOccurrence->GetElementOwnerScope() : nullptr;
} catch (...) {
    RethrowLogged("OzmAssembly::GetElementOwnerScope");
}

void OzmAssembly::SetAssemblyName(const std::string& strName) try {
    const OzmComponentPtr pzComponent = GetAssemblyComponent();
    OZN_ASSERT(!pzComponent.IsNull());
    SetElementName(*pzComponent, strName);
} catch (...) {
    RethrowLogged("OzmAssembly::SetAssemblyName");
}

bool OzmAssembly::GetAssemblyName(std::string* pstrName) const try {
    const OzmComponentPtr pzComponent = GetAssemblyComponent();
    OZN_ASSERT(!pzComponent.IsNull());
    return GetElementName(*pzComponent, pstrName);
} catch (...) {
    RethrowLogged("OzmAssembly::GetAssemblyName");
}

void OzmAssembly::CreateOccurrenceInstance(const OzmAsmInstPtr& pzAsmInst) try {
    const OzmAssemblyPtr pzParent = pzAsmInst->GetParentAssembly();
    const OzmAssemblyPtr pzChild = pzAsmInst->GetChildAssembly();
    const OzmBodyPtr pzBody = pzAsmInst->GetBody();
    if (!pzParent || (!pzChild && !pzBody)) return;
    OZN_REQUIRE(pzAsmInst->GetPairOccInst().IsNull(), "pzOccInst.IsNull()");

    const OzmOccurrencePtr pzParentOcc = pzParent->GetPairOccurrence();
    if (pzChild) OZN_ASSERT(pzBody.IsNull());
    const OzmOccurrencePtr pzChildOcc = pzChild ? pzChild->GetPairOccurrence() : pzBody->GetPairOccurrence();
    OZN_ASSERT(!pzParentOcc.IsNull());
    OZN_ASSERT(!pzChildOcc.IsNull());

    const OzmOccInstPtr pzOccInst =
        pzParentOcc->AddChildOccurrenceFromOccTree(pzChildOcc->GetOriginalOccurrence()->GetOwnerOccTree());
    try {
        pzOccInst->CopyPropertiesFrom(pzAsmInst);
        pzAsmInst->GetPropertyContainer()->ClearAllStoredProperty();
        pzAsmInst->SetPairOccInst(pzOccInst);
    } catch (...) {
        // The occurrence instance goes again, and the values that it took come back, as when it is deleted.
        if (!pzAsmInst->HasProperties()) pzAsmInst->CopyPropertiesFrom(pzOccInst);
        if (const OzmOccurrencePtr pzMade = pzOccInst->GetChildOccurrence()) pzMade->DeleteElement();
        pzOccInst->DeleteElement();
        throw;
    }
} catch (...) {
    RethrowLogged("OzmAssembly::CreateOccurrenceInstanceForNoxInternalUse");
}

void OzmAssembly::DeleteOccurrenceInstance(const OzmAsmInstPtr& pzAsmInst) try {
    const OzmOccInstPtr pzOccInst = pzAsmInst->GetPairOccInst();
    if (!pzOccInst) return;
    pzAsmInst->CopyPropertiesFrom(pzOccInst);
    if (const OzmOccurrencePtr pzChildOcc = pzOccInst->GetChildOccurrence()) pzChildOcc->DeleteElement();
    pzOccInst->DeleteElement();
    pzAsmInst->SetPairOccInst(nullptr);
} catch (...) {
    RethrowLogged("OzmAssembly::DeleteOccurrenceInstanceForNoxInternalUse");
}

// ---- Deletion, undo and archives ----

void OzmAssembly::OnDeleteElement() try {
    OzmElement::OnDeleteElement();
    RemoveAllParentAsmInst();
} catch (...) {
    RethrowLogged("OzmAssembly::OnDeleteElement");
}

void OzmAssembly::OnFinalize() try {
    OzmElement::OnFinalize();
    RemoveAllChildAsmInst();
    RemoveAllParentAsmInst();
} catch (...) {
    RethrowLogged("OzmAssembly::OnFinalize");
}

void OzmAssembly::OnHandOverTo(OzmObject& zSuccessor) {
    static_cast<OzmAssembly&>(zSuccessor).m_pRyl2Assembly = m_pRyl2Assembly;
}

void OzmAssembly::OnPostSerialize(const OzmArchive& ar) try {
    OzmElement::OnPostSerialize(ar);
    if (ar.IsLoading() && !ar.IsUndoing()) kOccurrencePairing.RequireOnePartnerEach(*this);
    if (ar.IsLoading() && !ar.IsUndoing()) NoteGraphNodeRead(ar, *this);
} catch (...) {
    RethrowLogged("OzmAssembly::OnPostSerialize");
}

void OzmAssembly::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zChildAsmInstsRUH);
    ar.Delay(m_zParentAsmInstsRUH);
    // The parent list does not hold its instances, so an instance that a later top object brings in has no index
    // yet and the list leaves it out; the instance then carries the link itself.
    if (ar.IsStoring() && !ar.IsUndoing() && !ar.IsSerializeContentsPhase()) {
        for (const OzmAsmInstPtr& pzParent : m_zParentAsmInstsRUH) {
            if (ar.GetVoidIndex(&pzParent->m_zChildAssemblyRUH) == 0)
                ar.NoteLinkLeftOut(&pzParent->m_zChildAssemblyRUH);
        }
    }
} catch (...) {
    RethrowLogged("OzmAssembly::SerializeRelations");
}

}  // namespace ozn
