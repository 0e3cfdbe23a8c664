/*
 * Follows a chain of references to its last element and accepts that element if it is an
 * annotation wrapper or an attribute of one of three types.
 */
#include "ozn_attribute/presentation/Pmi.h"

#include <unordered_set>

#include "ozn/model/attribute/OzmAnnotationWrapper.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/reference/OzmImportedElementBase.h"

namespace ozn {

bool IsAllowedAsPmi(OzmElementPtr pzElement, bool bIfUnloaded) try {
    std::unordered_set<OzmImportedElementBasePtr> zPassed;  // References can refer to each other in a circle.
    while (const auto pzReference = pzElement.DynamicCast<OzmImportedElementBase>()) {
        if (!pzReference->GetReferredElementAlias()) {
            // Without an alias the walk ends; even with bIfUnloaded the answer is true only if the
            // alias path is valid.
            return bIfUnloaded && pzReference->GetReferredElementAliasPath().IsValid();
        }
        // The insertion fails for a reference already passed, so a chain A, B, A ends with false.
        if (!zPassed.insert(pzReference).second) return false;
        pzElement = pzReference->GetReferredElement();
    }
    if (const OzmAttributePtr pzAttribute = pzElement.DynamicCast<OzmAttribute>()) {
        const std::int32_t iType = pzAttribute->GetAttributeType();
        return iType == TQ_NOTE || iType == 7 || iType == 30001;
    }
    return !pzElement.DynamicCast<OzmAnnotationWrapper>().IsNull();
} catch (...) {
    RethrowLogged("st_IsAllowedAsPmi");
}

}  // namespace ozn
