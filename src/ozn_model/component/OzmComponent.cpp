/*
 * Implements a component that holds little itself: a type, an id and the handles to its owner
 * model and its scope. Representations, occurrence trees and their id counters are reached through
 * the scope, which GetComponentScope makes on first use, so even reading a list can create it.
 * Deletion and serialization look at the handle instead, and leave a missing scope missing.
 * Setters call PreChange before they touch a field.
 */
#include "ozn/model/component/OzmComponent.h"

#include <string>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn_model/component/OwnerScopeLink.h"

namespace ozn {

OzmComponent::OzmComponent() : m_zOwnerModelRUH(this), m_zChildScopeRUH(this) {}

OzmComponent::~OzmComponent() = default;

OzmComponentScopePtr OzmComponent::GetComponentScope() try {
    // The member pointer names the handle on the scope's side that the new link is tied to. A
    // scope that is already linked is returned as it is.
    return PrepareChildScope(m_zChildScopeRUH, &OzmComponentScope::m_zOwnerRUH);
} catch (...) {
    // The handler returns no value, so it relies on RethrowLogged not coming back.
    RethrowLogged("OzmComponent::GetComponentScope");
}

// This makes a missing scope too. A failure is logged under both names, since GetComponentScope
// rethrows after its own entry.
OzmElementOwnerScopePtr OzmComponent::OnGetChildScope() try { return GetComponentScope(); } catch (...) {
    RethrowLogged("OzmComponent::OnGetChildScope");
}

// Callers have to expect null here, whatever the component is linked to.
OzmElementOwnerScopePtr OzmComponent::GetElementOwnerScope() const { return nullptr; }

bool OzmComponent::OnIsLinkToAttrUseDirectly() const { return true; }

void OzmComponent::SetComponentTypeForInternaluse(OzmComponentType eType) {
    PreChange();
    m_eType = eType;
}

void OzmComponent::SetComponentID(std::int32_t iId) {
    PreChange();
    m_iComponentId = iId;
    // The id is kept twice, in m_iComponentId and through SetId, and the two must change together.
    // SerializeContents does the same after reading.
    SetId(iId);
}

OzmComponentScope::CompRepRUH::Readable OzmComponent::GetCompRepList() { return GetComponentScope()->GetCompRepList(); }

OzmCompRepPtr OzmComponent::GetFirstCompRep() try { return GetCompRepList().front(); } catch (...) {
    RethrowLogged("OzmComponent::GetFirstCompRep");
}

void OzmComponent::AddRepresentation(const OzmCompRepPtr& pzRep) { GetComponentScope()->AddRepresentation(pzRep); }

std::int32_t OzmComponent::IncreaseCompRepId() { return GetComponentScope()->IncreaseCompRepId(); }

OzmComponentScope::OccTreeRUH::Readable OzmComponent::GetOccTreeList() { return GetComponentScope()->GetOccTreeList(); }

OzmOccTreePtr OzmComponent::GetFirstOccTree() try { return GetOccTreeList().front(); } catch (...) {
    RethrowLogged("OzmComponent::GetFirstOccTree");
}

OzmOccTreePtr OzmComponent::CreateOccTree(const OzmCompRepPtr& pzRep) {
    return GetComponentScope()->CreateOccTree(pzRep);
}

void OzmComponent::ImmigrateOccTree(const OzmOccTreePtr& pzOccTree, const OzmCompRepCloningPolicy* pzCloningPolicy,
                                    OzmComponentScope::AliasMap* pzAliasMap) {
    GetComponentScope()->ImmigrateOccTree(pzOccTree, pzCloningPolicy, pzAliasMap);
}

std::int32_t OzmComponent::IncreaseOccTreeId() { return GetComponentScope()->IncreaseOccTreeId(); }

OzmOccTreePtr OzmComponent::GetCurrentOccTree() try { return GetComponentScope()->GetCurrentOccTree(); } catch (...) {
    RethrowLogged("OzmComponent::GetCurrentOccTree");
}

void OzmComponent::SetCurrentOccTree(const OzmOccTreePtr& pzOccTree) try {
    GetComponentScope()->SetCurrentOccTree(pzOccTree);
} catch (...) {
    RethrowLogged("OzmComponent::SetCurrentOccTree");
}

void OzmComponent::RefreshElementAliasListForNoxInternalUse(std::vector<OzmElementAliasPtr>* pzAliases) {
    GetChildScope()->RefreshElementAliasListForNoxInternalUse(pzAliases);
}

void OzmComponent::RestoreElementAliasListForNoxInternalUse(const std::vector<OzmElementAliasPtr>& zAliases) {
    GetChildScope()->RestoreElementAliasListForNoxInternalUse(zAliases);
}

void OzmComponent::OnDeleteElement() try {
    RecordWaitingReferences();
    // GetPair leaves a missing scope alone, where GetComponentScope would make one just to delete
    // it. The scope goes while the component is still linked to its model; the base class comes
    // last and finds the id already at -1.
    if (const OzmElementOwnerScopePtr pzScope = m_zChildScopeRUH.GetPair()) pzScope->DeleteElement();
    m_zOwnerModelRUH.Detach(true);
    SetComponentID(-1);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmComponent::OnDeleteElement");
}

void OzmComponent::OnHandOverTo(OzmObject& zSuccessor) {
    OzmElementOwner::OnHandOverTo(zSuccessor);
    // The cast is unchecked, so the successor must be an OzmComponent. The pointer is copied, and
    // this object keeps its own.
    static_cast<OzmComponent&>(zSuccessor).m_pRyl2Pointer = m_pRyl2Pointer;
}

OzmSymbolDefinable::SymbolType OzmComponent::OnGetSymbolType() const { return Component; }

OzuString OzmComponent::OnGetSymbolPostfix(std::int32_t iId) const { return std::to_string(iId); }

// Uses the component's own id, so id 7 gives "7", and a deleted component gives "-1".
OzuString OzmComponent::OnGetSymbolPostfix() const try { return OnGetSymbolPostfix(m_iComponentId); } catch (...) {
    RethrowLogged("OzmComponent::OnGetSymbolPostfix");
}

void OzmComponent::SerializeContents(OzmArchive& ar) try {
    // Only storing a document prepares aliases, and it does so before anything of this component
    // is written. Undo records skip it, and so does a component without a scope.
    if (OzmComponentScope* pzScope = ar.IsStoring() && !ar.IsUndoing() ? m_zChildScopeRUH.GetRawPair() : nullptr) {
        pzScope->PrepareAliasesOfReferredOwners();
    }
    OzmElement::SerializeContents(ar);
    ar.SerializePointerSymbol(this);
    if (ar.IsStoring()) {
        // The type is written as 32 bits whatever the enum's own width. Reading below must keep
        // the same order and widths.
        ar << static_cast<std::int32_t>(m_eType) << m_iComponentId;
    } else {
        m_eType = static_cast<OzmComponentType>(ar.ReadValue<std::int32_t>());
        ar >> m_iComponentId;
        // SetId is called directly because SetComponentID would also call PreChange, which loading
        // does not do here.
        SetId(m_iComponentId);
    }
} catch (...) {
    RethrowLogged("OzmComponent::SerializeContents");
}

void OzmComponent::SerializeRelations(OzmArchive& ar) try {
    OzmElementOwner::SerializeRelations(ar);
    ar.Delay(m_zOwnerModelRUH);
    // In a document the owner's side carries the link to the scope, so this line is what brings
    // the scope back. Both handles go through one path for storing and loading, which keeps their
    // order the same.
    ar.Delay(m_zChildScopeRUH);
} catch (...) {
    RethrowLogged("OzmComponent::SerializeRelations");
}

}  // namespace ozn
