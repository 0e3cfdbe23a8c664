/*
 * Reports no owner scope for the annotation and leaves deletion to OzmElement, adding only the
 * logging of exceptions on their way out.
 */
#include "ozn/model/attribute/OzmAnnotationWrapper.h"

namespace ozn {

OzmAnnotationWrapper::~OzmAnnotationWrapper() = default;

OzmElementOwnerScopePtr OzmAnnotationWrapper::GetElementOwnerScope() const { return nullptr; }

void OzmAnnotationWrapper::OnDeleteElement() try { OzmElement::OnDeleteElement(); } catch (...) {
    RethrowLogged("OzmAnnotationWrapper::OnDeleteElement");
}

}  // namespace ozn
