/*
 * Links an attribute to the elements it uses, with the attribute as master of each pair and a
 * property key naming the use. Insertion links either the element itself or a reference created in
 * the attribute's owner, as the element's plugin decides. The getters read the pairs back, one as
 * relations and one as the elements behind the references. Copying rebuilds the source's uses on
 * this attribute, translating elements and occurrences through a map from old to new, so this
 * attribute must already have its owner by then.
 */
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/relation/OzmGenericRUHList.h"

namespace ozn {
namespace {

/// Null when the use describes nothing that is loaded.
OzmElementPtr st_GetElementFromAttrUse(const OzmElementPtr& pzSlave) {
    // A plain element stands for itself, and so does a reference that reports itself as an
    // assembly element. Any other reference gives way to the element it refers to, which may be
    // null.
    const OzmImportedElementBasePtr pzReference = pzSlave.DynamicCast<OzmImportedElementBase>();
    return pzReference && !pzReference->IsAssyElement() ? pzReference->GetReferredElement() : pzSlave;
}

// Returns a copy of the list, so callers can add or remove pairs while they go through it.
std::vector<OzmElementPtr> st_GetSlaves(const OzmAttribute& zAttribute, std::int32_t iCode) {
    const OzmReadableGruhList zSlaves = zAttribute.GetGruhMasterList(iCode);
    return {zSlaves.begin(), zSlaves.end()};
}

}  // namespace

// Returns the new relation, or null when the element is already linked under this key, so null
// does not mean failure.
OzmGenericRUHListRelation* OzmAttribute::InsertElementProperty(const OzmPropertyKey& zKey, const OzmElementPtr& pzPos,
                                                               const OzmElementPtr& pzElement) try {
    OZN_REQUIRE(pzElement, "pzElement.IsNull()");
    // When the plugin answers true, a reference made from the element's alias takes the element's
    // place. It passes through this method again by way of AddElementProperty, and is linked
    // directly once its own plugin answers false.
    if (pzElement->GetObjectPlugin()->OnUseElementReference(this, pzElement)) {
        const OzmElementOwnerPtr pzOwner = GetElementOwner();
        OZN_ASSERT(!pzOwner.IsNull());
        return AddElementProperty(zKey, pzOwner->CreateElementReference(nullptr, pzElement->PrepareElementAlias()));
    }
    const std::int32_t iCode = PrepareGruhMeaningCode(zKey.GetString());
    // The check keeps an element from being linked twice under one meaning code.
    return FindConnectingRelation(iCode, pzElement) ? nullptr : InsertGruhPair(pzElement, iCode, false, false, pzPos);
} catch (...) {
    RethrowLogged("OzmAttribute::InsertElementProperty");
}

OzmGenericRUHListRelation* OzmAttribute::AddElementProperty(const OzmPropertyKey& zKey,
                                                            const OzmElementPtr& pzElement) try {
    return InsertElementProperty(zKey, nullptr, pzElement);
} catch (...) {
    RethrowLogged("OzmAttribute::AddElementProperty");
}

// Both outputs are optional. The count covers every use, including references whose element is not
// loaded, and so can exceed the count from GetElementPropertyAsElement.
bool OzmAttribute::GetElementProperty(const OzmPropertyKey& zKey, std::int32_t* pnCount,
                                      std::vector<OzmGenericRUHListRelation*>* pzRelations) const try {
    const OzmReadableGruhList zUses = GetGruhMasterList(PrepareGruhMeaningCode(zKey.GetString()));
    if (pnCount) *pnCount = static_cast<std::int32_t>(zUses.size());
    if (pzRelations) {
        pzRelations->clear();
        pzRelations->reserve(zUses.size());
        for (auto it = zUses.begin(); it != zUses.end(); ++it) pzRelations->push_back(it.GetCurrentRelation());
    }
    return !zUses.empty();
} catch (...) {
    RethrowLogged("OzmAttribute::GetElementProperty");
}

bool OzmAttribute::GetElementPropertyAsElement(const OzmPropertyKey& zKey, std::int32_t* pnCount,
                                               std::vector<OzmElementPtr>* pzElements) const try {
    const OzmReadableGruhList zUses = GetGruhMasterList(PrepareGruhMeaningCode(zKey.GetString()));
    // The result tells whether the key has uses, not whether elements were found. With two uses of
    // which one resolves, the count is 1 and the result true; if neither resolves, the count is 0
    // and the result is still true.
    const bool bFound = !zUses.empty();
    std::vector<OzmElementPtr> zElements;
    for (const OzmElementPtr& pzSlave : zUses) {
        if (OzmElementPtr pzElement = st_GetElementFromAttrUse(pzSlave)) zElements.push_back(std::move(pzElement));
    }
    if (pnCount) *pnCount = static_cast<std::int32_t>(zElements.size());
    // The caller's vector is replaced only here, so an exception during the search leaves it as it
    // was.
    if (pzElements) pzElements->swap(zElements);
    return bFound;
} catch (...) {
    RethrowLogged("OzmAttribute::GetElementPropertyAsElement");
}

bool OzmAttribute::IsConnectedAttributeTo(const OzmElementPtr& pzElement, const OzmPropertyKey& zKey) const try {
    return FindConnectingRelation(zKey, pzElement) != nullptr;
} catch (...) {
    RethrowLogged("OzmAttribute::IsConnectedAttributeTo");
}

bool OzmAttribute::IsConnectedAttributeTo(const OzmElementPtr& pzElement, std::int32_t iMeaningCode) const try {
    return FindConnectingRelation(iMeaningCode, pzElement) != nullptr;
} catch (...) {
    RethrowLogged("OzmAttribute::IsConnectedAttributeTo");
}

// A value under the key decides the type. Without one, OZM_PROPTYPE_INVALID means that the key
// holds linked elements, and OZM_PROPTYPE_NONE that it holds nothing, so callers must tell the two
// apart.
OzmEnumPropertyType OzmAttribute::OnGetPropertyTypeForNoxInternalUse(const OzmPropertyKey& zKey) const try {
    if (const OzmPropertyValue* pzValue = FindProperty(zKey)) return pzValue->GetEnumPropertyType();
    return GetElementProperty(zKey, nullptr, nullptr) ? OZM_PROPTYPE_INVALID : OZM_PROPTYPE_NONE;
} catch (...) {
    RethrowLogged("OzmAttribute::OnGetPropertyTypeForNoxInternalUse");
}

bool OzmAttribute::OnRemovePropertyForNoxInternalUse(const OzmPropertyKey& zKey) try {
    // If the base class removes something, the work ends here and element links under the same key
    // are not touched.
    if (OzmElement::OnRemovePropertyForNoxInternalUse(zKey)) return true;
    const std::int32_t iCode = PrepareGruhMeaningCode(zKey.GetString());
    // Removing a pair changes the list of slaves, so the loop runs over a copy. That copy also
    // tells afterwards whether there was anything to remove.
    const std::vector<OzmElementPtr> zSlaves = st_GetSlaves(*this, iCode);
    for (const OzmElementPtr& pzSlave : zSlaves) RemoveGruhPair(pzSlave, iCode);
    return !zSlaves.empty();
} catch (...) {
    RethrowLogged("OzmAttribute::OnRemovePropertyForNoxInternalUse");
}

// Adds to the uses this attribute already has and clears none. Uses that cannot be carried over
// are skipped without an error.
void OzmAttribute::CopyAttrUseRelationsFrom(const OzmAttributePtr& pzSource, const OzmElementMap* pzOrgToNew) try {
    OZN_ASSERT(!pzSource.IsNull());
    OZN_REQUIRE(pzOrgToNew, "pzOrgToNew != NULL");
    const OzmElementOwnerPtr pzOwner = GetElementOwner();
    std::vector<std::int32_t> zCodes;
    pzSource->CollectAllMeaningCode(&zCodes);
    for (const std::int32_t iCode : zCodes) {
        // The source's code is turned back into its key text, from which the insertion prepares
        // the code for this attribute.
        const OzmPropertyKey zKey(GetGruhKeyStringFromMeaningCode(iCode));
        for (const OzmElementPtr& pzSlave : st_GetSlaves(*pzSource, iCode)) {
            // References are tested first because they need a new reference in the new owner. A
            // directly linked element only needs its counterpart, and one that the map does not
            // know is left out.
            if (const OzmImportedElementBasePtr pzReference = pzSlave.DynamicCast<OzmImportedElementBase>()) {
                AddElementReference(zKey, pzReference, pzOwner, pzOrgToNew);
            } else if (const OzmElementPtr pzCounterpart = pzOrgToNew->FindElement(pzSlave)) {
                AddElementProperty(zKey, pzCounterpart);
            }
        }
    }
} catch (...) {
    RethrowLogged("OzmAttribute::CopyAttrUseRelationsFrom");
}

// False means that the use has no target in the copy. True means that one was found, even if it
// was already linked, because the result of AddElementProperty is not looked at. The map must not
// be null when the reference specifies an occurrence.
bool OzmAttribute::AddElementReference(const OzmPropertyKey& zKey, const OzmImportedElementBasePtr& pzReference,
                                       const OzmElementOwnerPtr& pzNewOwner, const OzmElementMap* pzOrgToNew) try {
    OZN_ASSERT(!pzNewOwner.IsNull());
    OzmOccurrencePtr pzOccurrence = pzReference->GetSpecifyingOccurrence();
    if (pzOccurrence) {
        // The old occurrence is replaced by its counterpart. Without one the use is dropped, since
        // a null occurrence further down would pass for a reference that never specified any.
        pzOccurrence = pzOrgToNew->FindOccurrence(pzOccurrence);
        if (!pzOccurrence) return false;
    }
    // A merge can leave a reference that refers into its own owner. In the copy that owner's counterpart holds the
    // element itself, so the copy uses it directly, as an owner always does with its own elements.
    if (const OzmElementAliasPtr pzAlias = pzReference->GetReferredElementAlias();
        !pzOccurrence && pzAlias && pzAlias->GetElementOwner() == pzNewOwner) {
        // The alias can exist without a registered element, and then there is nothing to link.
        const OzmElementPtr pzElement = pzAlias->GetRegisteredElement();
        if (!pzElement) return false;
        AddElementProperty(zKey, pzElement);
        return true;
    }
    // The new reference is created in the new owner with the translated occurrence, which is null
    // if the original specified none.
    const OzmImportedElementBasePtr pzCopy =
        pzReference->CreateLikeReferenceForOznInternalUse(*pzNewOwner, pzOccurrence);
    if (!pzCopy) return false;
    AddElementProperty(zKey, pzCopy);
    return true;
} catch (...) {
    RethrowLogged("OzmAttribute::AddElementReference");
}

}  // namespace ozn
