/*
 * Ties an element to the occurrence it is seen through and to an alias of the element it refers
 * to. The alias is either given directly or kept as a path until it is available. In each case
 * StoreSpecifyingOccurrence sets the occurrence, keeping m_pzSpecifyingOcc and the membership in
 * that occurrence's list in step.
 */
#include "ozn/model/reference/OzmAssyElement.h"

#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccurrence.h"

namespace ozn {

OzmAssyElement::~OzmAssyElement() = default;

bool OzmAssyElement::IsAssyElement() const { return true; }

OzmOccurrencePtr OzmAssyElement::OnGetSpecifyingOccurrence() const { return m_pzSpecifyingOcc; }

void OzmAssyElement::StoreSpecifyingOccurrence(const OzmOccurrencePtr& pzOcc) {
    // An unchanged occurrence keeps the element at its place in the list.
    if (pzOcc == m_pzSpecifyingOcc) return;
    // The node has to leave the old list before it enters another; with a null occurrence it stays
    // outside.
    OccurrenceNode::Detach();
    m_pzSpecifyingOcc = pzOcc;
    if (pzOcc) pzOcc->OzmOccurrence::AssyElementList::Insert(nullptr, this);
}

void OzmAssyElement::SetLoadedAssyElementData(const OzmOccurrencePtr& pzOcc,
                                              const OzmElementAliasPtr& pzReferredAlias) try {
    OZN_ASSERT(!pzOcc.IsNull());
    OZN_ASSERT(!pzReferredAlias.IsNull());
    OZN_ASSERT(GetElementOwner() == pzOcc->GetOwnerOccTree());
    const OzmElementOwnerPtr pzAliasOwner = pzReferredAlias->GetElementOwner();
    // The alias must come from the very representation that the occurrence uses; an alias without
    // an owner is refused too. The checks stand before PreChange, so a refusal changes nothing.
    OZN_REQUIRE(pzAliasOwner && pzOcc->GetUsedRepresentation() == pzAliasOwner,
                "pzOcc->GetUsedRepresentation() == pzReferredAlias->GetBelongingScope()->GetOwnerElement()");
    PreChange();
    StoreSpecifyingOccurrence(pzOcc);
    SetReferredElementAlias(pzReferredAlias);
} catch (...) {
    RethrowLogged("OzmAssyElement::SetLoadedAssyElementData");
}

void OzmAssyElement::OnSetUnloadedAlias(const OzmOccurrencePtr& pzSpecifyingOcc, const OzmAliasPath& zPath,
                                        const OzmElementOwnerPtr& pzAliasOwner) try {
    OZN_ASSERT(zPath.IsValid());
    OZN_ASSERT(!pzSpecifyingOcc.IsNull());
    PreChange();
    StoreSpecifyingOccurrence(pzSpecifyingOcc);
    SetUnloadedElementAliasPath(zPath);
    // Called once the occurrence and the path are stored, so the element is complete when it
    // starts to wait.
    WaitForAliasOf(pzAliasOwner);
} catch (...) {
    RethrowLogged("OzmAssyElement::OnSetUnloadedAlias");
}

void OzmAssyElement::SerializeSmartPtrs(OzmArchive& ar) try {
    OzmImportedElementBase::SerializeSmartPtrs(ar);
    if (ar.IsStoring()) {
        ar << m_pzSpecifyingOcc;
    } else {
        // Goes through the setter and not straight into the member, because that also enters the
        // element into the occurrence's list.
        StoreSpecifyingOccurrence(ar.ReadValue<OzmOccurrencePtr>());
    }
} catch (...) {
    RethrowLogged("OzmAssyElement::SerializeSmartPtrs");
}

}  // namespace ozn
