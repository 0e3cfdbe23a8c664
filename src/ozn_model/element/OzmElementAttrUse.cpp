/*
 * Carries attribute uses and references from one element over to another. An attribute use is a
 * coded relation with the attribute as master and the using element as slave. CopyAttrUseFrom
 * walks the source's relations and has CopyOneAttrUseForNoxInternalUse make each new one and place
 * it beside its original. A merge also notes which uses it added, so that a later failure can take
 * back just those. CopyElementReferenceRelationFrom copies the references to the source, with
 * their uses and properties, and then the references to those.
 */
#include <algorithm>
#include <cstddef>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn_model/representation/OzmUnrecordedScope.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {

// Adds to the vector without clearing it, so calls with several codes can gather into one list.
// Masters that are not attributes are passed over.
void OzmElement::CollectAllGruhPairMasterAttributeOfType(std::int32_t iCode, _tag_TQ_ATTR_TYPE eType,
                                                         std::vector<OzmAttributePtr>* pzAttributes) const try {
    OZN_REQUIRE(pzAttributes, "pzAttributes != NULL");
    for (const OzmElementPtr& pzMaster : GetGruhSlaveList(iCode)) {
        const auto pzAttribute = pzMaster.DynamicCast<OzmAttribute>();
        if (pzAttribute && pzAttribute->GetAttributeType() == eType) pzAttributes->push_back(pzAttribute);
    }
} catch (...) {
    RethrowLogged("OzmElement::CollectAllGruhPairMasterAttributeOfType");
}

void OzmElement::CopyAttrUseFrom(const OzmElementPtr& pzSource, bool bSkipExisting) try {
    OZN_ASSERT(!pzSource.IsNull());
    if (pzSource == this) return;
    for (auto it = pzSource->GetGruhSlaveWholeListBegin(); it.GetCurrentRelation(); ++it) {
        CopyOneAttrUseForNoxInternalUse(it.GetCurrentRelation(), bSkipExisting);
    }
} catch (...) {
    RethrowLogged("OzmElement::CopyAttrUseFrom");
}

OzmGenericRUHListRelation* OzmElement::CopyOneAttrUseForNoxInternalUse(OzmGenericRUHListRelation* pzOrgAttrUse,
                                                                       bool bSkipExisting) try {
    OZN_ASSERT(pzOrgAttrUse);
    const OzmElementPtr pzMaster = pzOrgAttrUse->GetMasterElement();
    if (!pzMaster) return nullptr;
    OzmGenericRUHListRelationHook* pzHook = pzOrgAttrUse->GetMasterRelationHook();
    const std::int32_t iCode = pzHook->GetMeaningCode();
    // This comes before the test for an attribute, so with bSkipExisting a relation that is
    // already there is returned whatever kind its master is.
    if (bSkipExisting) {
        if (OzmGenericRUHListRelation* pzExisting = pzMaster->FindConnectingRelation(iCode, this)) return pzExisting;
    }
    if (!pzMaster->IsKindOf(&classOzmAttribute)) return nullptr;

    OzmGenericRUHListRelation* pzAttrUse = pzMaster->AddGruhPair(this, iCode, pzOrgAttrUse->IsIncRefForMasterElement(),
                                                                 pzOrgAttrUse->IsIncRefForSlaveElement());
    // AddGruhPair may give back no relation or the original itself. The original must not be
    // moved, since it would be detached and then serve as the position for its own insertion.
    if (pzAttrUse && pzAttrUse != pzOrgAttrUse) {
        // Once the use is made, a listener that hears of its move beside the original must not leave it out of both
        // places.
        const OzmEditUnderWay zUnderWay(*this);
        pzHook->DetachMasterRelation(pzAttrUse);
        pzHook->InsertMasterRelation(pzOrgAttrUse, pzAttrUse);
    }
    return pzAttrUse;
} catch (...) {
    RethrowLogged("OzmElement::CopyOneAttrUseForNoxInternalUse");
}

// Lets exceptions through to the caller; pzMade then lists the new uses whose copying was
// finished, ready for TakeBackCopiedAttrUsesForNoxInternalUse.
void OzmElement::CopyAttrUsesToMergeForNoxInternalUse(const OzmElement& zSource, CopiedAttrUses* pzMade) {
    for (auto it = zSource.GetGruhSlaveWholeListBegin(); it.GetCurrentRelation(); ++it) {
        OzmGenericRUHListRelation* pzUse = it.GetCurrentRelation();
        const OzmElementPtr pzMaster = pzUse->GetMasterElement();
        if (!pzMaster || !pzMaster->IsKindOf(&classOzmAttribute)) continue;
        const std::int32_t iCode = pzUse->GetMasterRelationHook()->GetMeaningCode();
        // A use that this element has already is not taken back.
        const bool bHad = pzMaster->FindConnectingRelation(iCode, this) != nullptr;
        // Room for the note is made before the use, so that emplace_back need not allocate once
        // the use exists; a failure there would leave a use that nobody takes back. The capacity
        // goes from 0 to 8, then to 16.
        if (pzMade->size() == pzMade->capacity()) pzMade->reserve(std::max<std::size_t>(8, 2 * pzMade->capacity()));
        CopyOneAttrUseForNoxInternalUse(pzUse, false);
        if (!bHad) pzMade->emplace_back(pzMaster, iCode);
    }
}

void OzmElement::TakeBackCopiedAttrUsesForNoxInternalUse(const CopiedAttrUses& zMade, const char* pszLogName) noexcept {
    // A failure that has cost the history meanwhile would have the taking back record anew.
    const OzmUnrecordedScope zUnrecorded(*this);
    // The last use made goes first. Each removal has its own try block, so one that fails leaves
    // the others to be taken back still, and nothing escapes this noexcept method.
    for (auto it = zMade.rbegin(); it != zMade.rend(); ++it) {
        try {
            it->first->RemoveGruhPair(this, it->second);
        } catch (...) {
            ClearCaught(pszLogName, "a copied attribute use stays");
        }
    }
}

void OzmElement::CopyElementReferenceRelationFrom(const OzmElementPtr& pzSource) try {
    OZN_ASSERT(!pzSource.IsNull());
    if (pzSource == this) return;
    const OzmElementAliasPtr pzSourceAlias = pzSource->GetIndividualAlias();
    // With no references to copy the method ends before it asks for an owner, so an element
    // without one is accepted here.
    if (!pzSourceAlias || pzSourceAlias->GetElementReferenceList().empty()) return;
    OZN_ASSERT(!GetElementOwner().IsNull());

    OzmElementAliasPtr pzAlias;
    for (const OzmImportedElementBasePtr& pzReference : pzSourceAlias->GetElementReferenceList().Snapshot()) {
        if (pzReference->IsAssyElement()) continue;
        // The alias is prepared at the first reference that needs it, so an element whose source
        // has only assembly references gets none from this call.
        if (!pzAlias) pzAlias = PrepareElementAlias();
        const OzmElementOwnerPtr pzOwner = pzReference->GetElementOwner();
        OZN_ASSERT(!pzOwner.IsNull());
        if (pzOwner == GetElementOwner()) {
            CopyAttrUseFrom(pzReference, false);  // An owner cannot refer to its own element, and does not need to.
            continue;
        }
        const OzmElementPtr pzCopy = pzOwner->CreateElementReference(nullptr, pzAlias);
        pzCopy->CopyAttrUseFrom(pzReference, false);
        pzCopy->CopyPropertiesFrom(pzReference);
        // References can themselves be referred to. If R1 refers to the source and R2 to R1, this
        // element gets a copy of R1, and that copy gets a copy of R2.
        pzCopy->CopyElementReferenceRelationFrom(pzReference);
    }
} catch (...) {
    RethrowLogged("OzmElement::CopyElementReferenceRelationFrom");
}

}  // namespace ozn
