/*
 * Points a reference either at an alias that is loaded or at a path whose alias it then waits for
 * at the given owner.
 */
#include "ozn/model/reference/OzmImportedElement.h"

#include <utility>

namespace ozn {

OzmImportedElement::~OzmImportedElement() = default;

void OzmImportedElement::SetLoadedImportedElementData(const OzmElementAliasPtr& pzReferredAlias) try {
    OZN_ASSERT(!pzReferredAlias.IsNull());
    SetReferredElementAlias(pzReferredAlias);
} catch (...) {
    RethrowLogged("OzmImportedElement::SetLoadedImportedElementData");
}

void OzmImportedElement::OnSetUnloadedAlias(const OzmOccurrencePtr& pzSpecifyingOcc, const OzmAliasPath& zPath,
                                            const OzmElementOwnerPtr& pzAliasOwner) try {
    OZN_ASSERT(zPath.IsValid());
    OZN_ASSERT(pzSpecifyingOcc.IsNull());
    // When the call comes through SetUnloadedAlias, this moves the content out of zPath, so
    // nothing below may read it.
    SetUnloadedElementAliasPath(zPath);
    WaitForAliasOf(pzAliasOwner);
} catch (...) {
    RethrowLogged("OzmImportedElement::OnSetUnloadedAlias");
}

}  // namespace ozn
