/*
 * Gives the element and object wrappers their out-of-line defaults: no owner scope, and a delete
 * hook that runs OzmElement's version and hands exceptions to RethrowLogged.
 */
#include "ozn/model/element/OzmElementWrapper.h"
#include "ozn/model/element/OzmObjectWrapper.h"

namespace ozn {

OzmElementWrapper::OzmElementWrapper() = default;

OzmElementWrapper::~OzmElementWrapper() = default;

OzmElementOwnerScopePtr OzmElementWrapper::GetElementOwnerScope() const { return nullptr; }

void OzmElementWrapper::OnDeleteElement() try { OzmElement::OnDeleteElement(); } catch (...) {
    RethrowLogged("OzmElementWrapper::OnDeleteElement");
}

OzmObjectWrapper::~OzmObjectWrapper() = default;

}  // namespace ozn
