/*
 * Links an element to an owner scope through a member that gives the paired scope, is cut when the
 * element is deleted, and goes to the archive after the base class's relations.
 */
#include "ozn/model/reference/OzmExtraElement.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementOwnerScope.h"

namespace ozn {

OzmExtraElement::OzmExtraElement() : m_zOwnerScopeRUH(this) {}

OzmExtraElement::~OzmExtraElement() = default;

OzmElementOwnerScopePtr OzmExtraElement::GetElementOwnerScope() const { return m_zOwnerScopeRUH.GetPair(); }

void OzmExtraElement::OnTransform(double dTolerance, const double* adMatrix) try {
    TransformProperties(dTolerance, adMatrix);
} catch (...) {
    RethrowLogged("OzmExtraElement::OnTransform");
}

void OzmExtraElement::OnDeleteElement() try {
    OzmElement::OnDeleteElement();
    // The base class runs first, so the scope is still paired while OzmElement handles the
    // deletion.
    m_zOwnerScopeRUH.Detach(true);
} catch (...) {
    RethrowLogged("OzmExtraElement::OnDeleteElement");
}

void OzmExtraElement::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zOwnerScopeRUH);
} catch (...) {
    RethrowLogged("OzmExtraElement::SerializeRelations");
}

}  // namespace ozn
