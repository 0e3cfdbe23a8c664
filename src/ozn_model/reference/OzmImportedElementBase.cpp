#include "ozn/model/reference/OzmImportedElementBase.h"

#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmSymbolDefinable.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn_model/undo/OzmDerivedStateScope.h"

namespace ozn {
namespace {

/// The path that the running SetUnloadedAlias hands over, and the reference that may take it:
/// SetUnloadedElementAliasPath of that reference, given that very path through the override, takes it rather than
/// copying it. The override keeps its signature of a constant path.
struct PathToTakeOver {
    const OzmImportedElementBase* pzTaker = nullptr;
    OzmAliasPath* pPath = nullptr;
};
PathToTakeOver st_zPathToTakeOver;

}  // namespace

OzmImportedElementBase::OzmImportedElementBase() : m_zOwnerScopeRUH(this), m_zReferredAliasRUH(this) {}

OzmImportedElementBase::~OzmImportedElementBase() = default;

bool OzmImportedElementBase::IsAssyElement() const { return false; }

OzmOccurrencePtr OzmImportedElementBase::OnGetSpecifyingOccurrence() const { return nullptr; }

OzmElementOwnerScopePtr OzmImportedElementBase::GetElementOwnerScope() const { return m_zOwnerScopeRUH.GetPair(); }

OzmElementAliasPtr OzmImportedElementBase::GetReferredElementAlias() const { return m_zReferredAliasRUH.GetPair(); }

OzmElementPtr OzmImportedElementBase::GetReferredElement() const {
    const OzmElementAlias* pzAlias = m_zReferredAliasRUH.GetRawPair();
    return pzAlias ? pzAlias->GetRegisteredElement() : nullptr;
}

OzmAliasPath OzmImportedElementBase::GetReferredAliasPath() const {
    return {m_pzRootOwner.Lock(), m_strAliasIndexPath};
}

OzmAliasPath OzmImportedElementBase::GetReferredElementAliasPath() const try {
    const OzmElementAlias* pzAlias = m_zReferredAliasRUH.GetRawPair();
    return pzAlias ? pzAlias->GetAliasPath() : GetReferredAliasPath();
} catch (...) {
    RethrowLogged("OzmImportedElementBase::GetReferredElementAliasPath");
}

bool OzmImportedElementBase::FindLoadedAlias() try {
    if (m_zReferredAliasRUH.IsPairSet()) return true;
    const OzmAliasPath zPath = GetReferredAliasPath();
    OZN_REQUIRE(zPath.IsValid(), "!GetReferredElementAlias().IsNull()");
    const OzmElementAliasPtr pzAlias = zPath.FindAlias();
    if (!pzAlias) return false;
    pzAlias->AddReferringElement(this);
    RemovePairOfReferredUnloadedAlias();
    return true;
} catch (...) {
    RethrowLogged("OzmImportedElementBase::FindLoadedAlias");
}

void OzmImportedElementBase::ReplaceAlias(const OzmElementAliasPtr& pzAlias) try {
    SetReferredElementAlias(pzAlias);
} catch (...) {
    RethrowLogged("OzmImportedElementBase::ReplaceAlias");
}

void OzmImportedElementBase::SetReferredElementAlias(const OzmElementAliasPtr& pzAlias) try {
    OZN_ASSERT(!pzAlias.IsNull());
    // Storing needs the whole path, and by then it is too late to make aliases.
    if (const OzmElementOwnerPtr pzOwner = pzAlias->GetElementOwner(); pzOwner && pzOwner->GetElementOwner()) {
        pzOwner->PrepareElementAlias();
    }
    m_zReferredAliasRUH.Detach(true);
    pzAlias->AddReferringElement(this);
    RemovePairOfReferredUnloadedAlias();
    UpdateAliasPath();
} catch (...) {
    RethrowLogged("OzmImportedElementBase::SetReferredElementAlias");
}

void OzmImportedElementBase::SetUnloadedAlias(const OzmOccurrencePtr& pzSpecifyingOcc, OzmAliasPath&& zPath,
                                              const OzmElementOwnerPtr& pzAliasOwner) {
    const PathToTakeOver zWas = std::exchange(st_zPathToTakeOver, {this, &zPath});
    const OzuScopeExit restore([zWas]() noexcept { st_zPathToTakeOver = zWas; });
    OnSetUnloadedAlias(pzSpecifyingOcc, zPath, pzAliasOwner);
}

void OzmImportedElementBase::SetUnloadedElementAliasPath(const OzmAliasPath& zPath) try {
    OZN_ASSERT(zPath.IsValid());
    if (st_zPathToTakeOver.pzTaker == this && st_zPathToTakeOver.pPath == &zPath) {
        SetAliasPath(std::move(*std::exchange(st_zPathToTakeOver, {}).pPath));
    } else {
        SetAliasPath(zPath);
    }
    m_zReferredAliasRUH.Detach(true);
} catch (...) {
    RethrowLogged("OzmImportedElementBase::SetUnloadedElementAliasPath");
}

OzmImportedElementBasePtr OzmImportedElementBase::CreateLikeReferenceForOznInternalUse(
    OzmElementOwner& zOwner, const OzmOccurrencePtr& pzOccurrence) const {
    if (const OzmElementAliasPtr pzAlias = GetReferredElementAlias()) {
        return zOwner.CreateElementReference(pzOccurrence, pzAlias);
    }
    const OzmAliasPath zPath = GetReferredAliasPath();
    if (!zPath.IsValid()) return nullptr;
    // The owner that the path leads through may have been deleted, leaving its alias behind.
    const OzmAliasPath zOwnerPath = zPath.GetOwnerPath();
    const OzmElementAliasPtr pzOwnerAlias = zOwnerPath.IsValid() ? zOwnerPath.FindAliasIfResolvable() : nullptr;
    if (pzOwnerAlias && !pzOwnerAlias->GetRegisteredElement()) return nullptr;
    return zOwner.CreateElementReference(pzOccurrence, zPath);
}

void OzmImportedElementBase::ForgetAliasForOznInternalUse() {
    SetAliasPath({});
    m_zReferredAliasRUH.Detach(true);
    RemovePairOfReferredUnloadedAlias();
}

void OzmImportedElementBase::RemovePairOfReferredUnloadedAlias() { GetUnloadedAliasOwnerNode()->Detach(); }

void OzmImportedElementBase::WaitForAliasOf(const OzmElementOwnerPtr& pzAliasOwner) {
    OZN_ASSERT(!pzAliasOwner.IsNull());
    RemovePairOfReferredUnloadedAlias();
    pzAliasOwner->AddImportedElementOfReferredUnloadedAlias(this);
}

void OzmImportedElementBase::SetAliasPath(OzmAliasPath zPath) try {
    PreChange();
    m_strAliasIndexPath = std::move(zPath.m_strIndexPath);
    // Registering the root anew could need memory; the same root stays as it is.
    if (m_pzRootOwner.Lock() != zPath.m_pzRootElement) m_pzRootOwner = zPath.m_pzRootElement;
} catch (...) {
    RethrowLogged("OzmImportedElementBase::SetAliasPath");
}

void OzmImportedElementBase::UpdateAliasPath() try {
    if (m_zReferredAliasRUH.IsPairSet()) {
        SetAliasPath({});
    } else {
        OZN_ASSERT(GetReferredAliasPath().IsValid());
    }
} catch (...) {
    RethrowLogged("OzmImportedElementBase::UpdateAliasPath");
}

void OzmImportedElementBase::OnDeleteElement() try {
    m_zOwnerScopeRUH.Detach(true);
    m_zReferredAliasRUH.Detach(true);
    RemovePairOfReferredUnloadedAlias();
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmImportedElementBase::OnDeleteElement");
}

OzmAliasPath OzmImportedElementBase::GetPathToStore() const {
    const OzmElementAlias* pzAlias = m_zReferredAliasRUH.GetRawPair();
    if (!pzAlias) return GetReferredAliasPath();
    // A bound reference goes by what it is bound to, never by a path from some earlier state.
    if (!pzAlias->GetElementOwner()) return {};
    // The path may give an owner on the way the alias that it lacks, which is no edit of the caller's.
    const OzmDerivedStateScope zDerived(*this);
    OzmAliasPath zPath = pzAlias->GetAliasPath();
    // Outside every component the target is in no document, and no file could lead to it.
    if (!dynamic_cast<OzmSymbolDefinable*>(zPath.GetRootElement().Get())) return {};
    return zPath;
}

void OzmImportedElementBase::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        // An undo record holds the link itself, and is written in the middle of edits.
        ar << (ar.IsUndoing() ? m_strAliasIndexPath : GetPathToStore().GetAliasIndexPath());
    } else {
        ar >> m_strAliasIndexPath;
    }
} catch (...) {
    RethrowLogged("OzmImportedElementBase::SerializeContents");
}

void OzmImportedElementBase::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zOwnerScopeRUH);
    if (ar.IsUndoing()) ar.Delay(m_zReferredAliasRUH);
} catch (...) {
    RethrowLogged("OzmImportedElementBase::SerializeRelations");
}

void OzmImportedElementBase::SerializeSmartPtrs(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        StoreRootOwner(ar);
    } else {
        LoadRootOwner(ar);
    }
} catch (...) {
    RethrowLogged("OzmImportedElementBase::SerializeSmartPtrs");
}

// Of all owners only components have a symbol, by which a reference can name a root outside its own file.

void OzmImportedElementBase::StoreRootOwner(OzmArchive& ar) {
    if (ar.IsUndoing()) {
        OZN_REQUIRE(!m_pzRootOwner.Lock() || dynamic_cast<OzmSymbolDefinable*>(m_pzRootOwner.Lock().Get()), "false");
        m_pzRootOwner.SerializeForUndo(ar);
        return;
    }
    const OzmElementOwnerPtr pzRoot = GetPathToStore().GetRootElement();
    auto* pzSymbol = dynamic_cast<OzmSymbolDefinable*>(pzRoot.Get());
    OZN_REQUIRE(pzSymbol || !pzRoot, "false");
    ar.WritePointerAsSymbol(pzSymbol);
}

void OzmImportedElementBase::LoadRootOwner(OzmArchive& ar) {
    if (ar.IsUndoing()) {
        m_pzRootOwner.SerializeForUndo(ar);
    } else if (OzmSymbolDefinable* pzSymbol = ar.ReadPointerAsSymbol()) {
        if (pzSymbol->GetSymbolType() == OzmSymbolDefinable::Component)
            m_pzRootOwner = OzmElementOwnerPtr(dynamic_cast<OzmElementOwner*>(pzSymbol));
    }
}

void OzmImportedElementBase::OnPostSerialize(const OzmArchive& ar) try {
    OzmElement::OnPostSerialize(ar);
    // What a valid path would tell, without a copy of the path: a step of undo comes here once it has put its objects
    // back, when it can no longer fail for want of memory.
    const OzmElementOwnerPtr pzRoot = m_pzRootOwner.Lock();
    if (!pzRoot || pzRoot->IsDeletedObject() || m_strAliasIndexPath.empty()) return;

    // The root hears of every load below it, so it is a good place to wait.
    if (ar.IsUndoing()) {
        if (m_zOwnerScopeRUH.IsPairSet() && !m_zReferredAliasRUH.IsPairSet()) WaitForAliasOf(pzRoot);
        return;
    }
    const OzmAliasPath zPath = GetReferredAliasPath();
    bool bLoaded = true;
    if (const OzmElementAliasPtr pzAlias = zPath.FindAliasIfResolvable(&bLoaded)) {
        SetReferredElementAlias(pzAlias);
    } else if (!bLoaded) {
        WaitForAliasOf(zPath.GetRootElement());
    }
} catch (...) {
    RethrowLogged("OzmImportedElementBase::OnPostSerialize");
}

}  // namespace ozn
