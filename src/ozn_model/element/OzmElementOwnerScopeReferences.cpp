#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/reference/OzmAssyElement.h"
#include "ozn/model/reference/OzmImportedElement.h"

namespace ozn {
namespace {

/// The owner that has, or will have, the alias at the end of the path. While that owner is not loaded, the root.
OzmElementOwnerPtr st_GetOwnerElementOfAlias(const OzmAliasPath& zAliasPath) try {
    const OzmAliasPath zOwnerPath = zAliasPath.GetOwnerPath();
    const OzmElementAliasPtr pzOwnerAlias = zOwnerPath.IsValid() ? zOwnerPath.FindAlias() : nullptr;
    if (!pzOwnerAlias) return zAliasPath.GetRootElement();
    const OzmElementPtr pzElement = pzOwnerAlias->GetRegisteredElement();
    OZN_REQUIRE(!pzElement.IsNull(), "zElements.size() == 1");
    return pzElement.DynamicCast<OzmElementOwner>();
} catch (...) {
    RethrowLogged("st_GetOwnerElementOfAlias");
}

/// A reference that waits for its alias, and is in no scope yet.
template <class Reference>
OzmSmartPtr<Reference> st_CreateWaiting(OzmObjectFamily* pzFamily, const OzmOccurrencePtr& pzOccurrence,
                                        const OzmAliasPath& zAliasPath) {
    OZN_ASSERT(zAliasPath.IsValid());
    const OzmElementOwnerPtr pzAliasOwner = st_GetOwnerElementOfAlias(zAliasPath);
    OZN_ASSERT(!pzAliasOwner.IsNull());
    auto pzReference = OzaCreateObject<Reference>(pzFamily);
    pzReference->SetUnloadedAlias(pzOccurrence, zAliasPath, pzAliasOwner);
    return pzReference;
}

}  // namespace

OzmImportedElementPtr OzmElementOwnerScope::CreateImportedElement(const OzmElementAliasPtr& pzAlias) try {
    OZN_ASSERT(!pzAlias.IsNull());
    auto pzReference = OzaCreateObject<OzmImportedElement>(GetObjectFamily());
    pzReference->SetLoadedImportedElementData(pzAlias);
    AddImportedElement(pzReference);
    return pzReference;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::CreateImportedElement");
}

OzmImportedElementPtr OzmElementOwnerScope::CreateImportedElement(const OzmAliasPath& zAliasPath) try {
    auto pzReference = st_CreateWaiting<OzmImportedElement>(GetObjectFamily(), nullptr, zAliasPath);
    AddImportedElement(pzReference);
    return pzReference;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::CreateImportedElement");
}

OzmImportedElementBasePtr OzmElementOwnerScope::CreateElementReference(const OzmOccurrencePtr& pzOccurrence,
                                                                       const OzmElementAliasPtr& pzAlias) try {
    OZN_ASSERT(!pzAlias.IsNull());
    OZN_ASSERT(pzAlias->GetBelongingScope() != OzmElementOwnerScopePtr(this));
    if (!pzOccurrence) return CreateImportedElement(pzAlias);
    // Binding checks the reference's owner, so it has to be added first.
    const auto pzReference = OzaCreateObject<OzmAssyElement>(GetObjectFamily());
    AddImportedElement(pzReference);
    pzReference->SetLoadedAssyElementData(pzOccurrence, pzAlias);
    return pzReference;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::CreateElementReference");
}

OzmImportedElementBasePtr OzmElementOwnerScope::CreateElementReference(const OzmOccurrencePtr& pzOccurrence,
                                                                       const OzmAliasPath& zAliasPath) try {
    if (!pzOccurrence) return CreateImportedElement(zAliasPath);
    const auto pzReference = st_CreateWaiting<OzmAssyElement>(GetObjectFamily(), pzOccurrence, zAliasPath);
    AddImportedElement(pzReference);
    return pzReference;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::CreateElementReference");
}

}  // namespace ozn
