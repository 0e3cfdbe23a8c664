/*
 * Owns the list of alien selections and passes transforming, cloning and deleting on to them.
 * CreateAlienSelection puts each new selection into m_zSelectionsRUH, and cloning goes through the
 * same method on the new manager, so its list fills up as the selections are cloned.
 */
#include "ozn/model/reference/OzmAlienSelectionManager.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/object/OzmGlobalFuncs.h"

namespace ozn {

OzmAlienSelectionManager::OzmAlienSelectionManager() : m_zSelectionsRUH(this) {}

OzmAlienSelectionManager::~OzmAlienSelectionManager() = default;

// The selection joins the list before it is bound, so OnGetMoniker can already reach the manager
// and its scope. A null selectable is allowed and gives an unbound selection, which
// CreateCloneInto makes use of.
OzmAlienSelectionPtr OzmAlienSelectionManager::CreateAlienSelection(OzmAlienSelectable* pzSelectable) try {
    const OzmAlienSelectionPtr pzSelection = OzaCreateObject<OzmAlienSelection>(GetObjectFamily());
    pzSelection->SetManager(&m_zSelectionsRUH);
    if (pzSelectable) pzSelection->Bind(pzSelectable);
    return pzSelection;
} catch (...) {
    RethrowLogged("OzmAlienSelectionManager::CreateAlienSelection");
}

// The loops below call the caller's hooks, which may change the list.

void OzmAlienSelectionManager::OnTransform(double dTolerance, const double* adMatrix) try {
    OzmExtraElement::OnTransform(dTolerance, adMatrix);
    // Walks a snapshot, so a selection that a hook adds meanwhile is not transformed in this pass.
    for (const OzmAlienSelectionPtr& pzSelection : m_zSelectionsRUH.Snapshot())
        pzSelection->Transform(dTolerance, adMatrix);
} catch (...) {
    RethrowLogged("OzmAlienSelectionManager::OnTransform");
}

OzmExtraElementPtr OzmAlienSelectionManager::OnCreateCloneInto(const OzmElementOwnerPtr&,
                                                               OzmElementMap* pzOrgToNew) try {
    const OzmAlienSelectionManagerPtr pzManager = OzaCreateObject<OzmAlienSelectionManager>(GetObjectFamily());
    // The map is optional; when given, it receives the manager and each selection with its clone,
    // so that the caller can find the new element for an old one.
    if (pzOrgToNew) pzOrgToNew->InsertElement(this, pzManager);
    for (const OzmAlienSelectionPtr& pzSelection : m_zSelectionsRUH.Snapshot()) {
        const OzmAlienSelectionPtr pzClone = pzSelection->CreateCloneInto(pzManager);
        if (pzOrgToNew) pzOrgToNew->InsertElement(pzSelection, pzClone);
    }
    return pzManager;
} catch (...) {
    RethrowLogged("OzmAlienSelectionManager::OnCreateCloneInto");
}

void OzmAlienSelectionManager::OnDeleteElement() try {
    // The selections go first, while the base part of the manager is still in place.
    m_zSelectionsRUH.DeleteAllElement();
    OzmExtraElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmAlienSelectionManager::OnDeleteElement");
}

void OzmAlienSelectionManager::SerializeRelations(OzmArchive& ar) try {
    OzmExtraElement::SerializeRelations(ar);
    ar.Delay(m_zSelectionsRUH);
} catch (...) {
    RethrowLogged("OzmAlienSelectionManager::SerializeRelations");
}

}  // namespace ozn
