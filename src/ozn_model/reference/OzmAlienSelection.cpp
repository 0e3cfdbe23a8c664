/*
 * Links a selection, which belongs to a manager's list, with an OzmAlienSelectable supplied by the
 * caller. The link is a pair of raw pointers, m_pzSelectable and m_pzSelection, that have to be
 * set and cleared together; neither side deletes the other. Bind and Unbind maintain the pair, and
 * the selectable's hooks are called on unbinding, transforming, cloning and serializing.
 */
#include "ozn/model/reference/OzmAlienSelection.h"

#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"

namespace ozn {

// Clears only the selection's pointer; the selection itself lives on, unbound, with its moniker.
OzmAlienSelectable::~OzmAlienSelectable() {
    if (m_pzSelection) m_pzSelection->m_pzSelectable = nullptr;
}

void OzmAlienSelectable::OnPostUnbind(OzmAlienSelection*) {}

void OzmAlienSelectable::OnPreSerializeSelectionContents(OzmArchive&) {}

OzmAlienSelection::OzmAlienSelection() : m_zManagerRUH(this) {}

OzmAlienSelection::~OzmAlienSelection() {
    // Unbind calls a hook that may throw, and an exception leaving a destructor would end the
    // program.
    try {
        Unbind();
    } catch (...) {
        ClearCaught("OzmAlienSelection::~OzmAlienSelection", "unexpected exception");
    }
}

OzmAlienSelectionManagerPtr OzmAlienSelection::GetManager() const { return m_zManagerRUH.GetPair(); }

void OzmAlienSelection::SetManager(ListRUH* pzRUH) try {
    OZN_REQUIRE(pzRUH, "pzRUH != NULL");
    pzRUH->Insert(nullptr, &m_zManagerRUH);
} catch (...) {
    RethrowLogged("OzmAlienSelection::SetManager");
}

// Null as long as the selection is in no manager's list.
OzmElementOwnerScopePtr OzmAlienSelection::GetElementOwnerScope() const {
    const OzmAlienSelectionManager* pzManager = m_zManagerRUH.GetRawPair();
    return pzManager ? pzManager->GetElementOwnerScope() : nullptr;
}

void OzmAlienSelection::SetMoniker(const OzuString& strMoniker) {
    PreChange();
    m_strMoniker = strMoniker;
}

void OzmAlienSelection::Bind(OzmAlienSelectable* pzSelectable) try {
    OZN_REQUIRE(pzSelectable, "pzSelectable != NULL");
    if (pzSelectable == m_pzSelectable) return;
    // Tested before Unbind, so a refused selectable leaves the present binding intact.
    OZN_REQUIRE(!pzSelectable->m_pzSelection, "pzSelectable->m_pzSelection == NULL");
    Unbind();
    m_pzSelectable = pzSelectable;
    pzSelectable->m_pzSelection = this;
    // Comes last, so that OnGetMoniker runs with both pointers already set.
    SetMoniker(pzSelectable->OnGetMoniker());
} catch (...) {
    RethrowLogged("OzmAlienSelection::Bind");
}

void OzmAlienSelection::Unbind() try {
    // Both pointers are cleared before the hook runs, so a nested Unbind finds nothing to do and
    // the hook may bind the selectable again.
    if (OzmAlienSelectable* pzSelectable = std::exchange(m_pzSelectable, nullptr)) {
        pzSelectable->m_pzSelection = nullptr;
        pzSelectable->OnPostUnbind(this);
    }
} catch (...) {
    RethrowLogged("OzmAlienSelection::Unbind");
}

// Moves the binding without calling OnPostUnbind, since the selectable stays bound. The successor
// must be an OzmAlienSelection without a selectable, as its pointer is overwritten.
void OzmAlienSelection::OnHandOverTo(OzmObject& zSuccessor) {
    if (!m_pzSelectable) return;
    auto& zSelection = static_cast<OzmAlienSelection&>(zSuccessor);
    m_pzSelectable->m_pzSelection = &zSelection;
    zSelection.m_pzSelectable = std::exchange(m_pzSelectable, nullptr);
}

void OzmAlienSelection::Transform(double dTolerance, const double* adMatrix) try {
    TransformProperties(dTolerance, adMatrix);
    if (m_pzSelectable) m_pzSelectable->OnTransform(dTolerance, adMatrix);
} catch (...) {
    RethrowLogged("OzmAlienSelection::Transform");
}

// The clone starts unbound with the same moniker, because a selectable can serve only one
// selection; the hook can then bind another one to it.
OzmAlienSelectionPtr OzmAlienSelection::CreateCloneInto(const OzmAlienSelectionManagerPtr& pzManager) try {
    OZN_ASSERT(!pzManager.IsNull());
    const OzmAlienSelectionPtr pzClone = pzManager->CreateAlienSelection(nullptr);
    pzClone->SetMoniker(m_strMoniker);
    if (m_pzSelectable) m_pzSelectable->OnPostCreateClone(pzClone.Get());
    return pzClone;
} catch (...) {
    RethrowLogged("OzmAlienSelection::CreateCloneInto");
}

void OzmAlienSelection::OnDeleteElement() try {
    // Comes before Detach, so that the hook can still reach the manager through GetManager.
    Unbind();
    m_zManagerRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmAlienSelection::OnDeleteElement");
}

void OzmAlienSelection::SerializeContents(OzmArchive& ar) try {
    // Runs before the contents, for loading as well as storing, so a moniker that the hook sets is
    // the one stored.
    if (m_pzSelectable) m_pzSelectable->OnPreSerializeSelectionContents(ar);
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << m_strMoniker;
    } else {
        ar >> m_strMoniker;
    }
} catch (...) {
    RethrowLogged("OzmAlienSelection::SerializeContents");
}

void OzmAlienSelection::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zManagerRUH);
} catch (...) {
    RethrowLogged("OzmAlienSelection::SerializeRelations");
}

}  // namespace ozn
