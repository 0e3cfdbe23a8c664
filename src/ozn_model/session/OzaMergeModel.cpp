/*
 * Carries content from one model session into another in three groups of functions. The first
 * brings over material colours, attached files and hatching patterns, and records for each source
 * pattern its counterpart in the target. That map must be filled before objects are rehomed,
 * because rehoming uses it to swap the patterns stored in their properties. The second group moves
 * existing objects to the target's family, cuts relations that cross families and reports objects
 * still held elsewhere. The third serves cloned elements instead, and copies reference relations
 * from each original to its clone through an element map.
 */
#include "ozn/model/session/OzaMergeModel.h"

#include <span>
#include <tuple>
#include <utility>

#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/hatching/OzmHatchingPatternContainer.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn_model/session/MergeSupport.h"

namespace ozn {
namespace {

void st_RequireSessions(const OzmModelSessionPtr& pzSource, const OzmModelSessionPtr& pzTarget) {
    OZN_ASSERT(!pzSource.IsNull());
    OZN_ASSERT(!pzTarget.IsNull());
}

/// By meaning code. The pattern is null where it is gone.
std::vector<std::pair<std::int32_t, OzmHatchingPatternPtr>> st_GetStoredPatterns(const OzmPropertyContainer& zValues) {
    // The values are copied out because the caller sets and removes properties of the same
    // container while it goes through the result.
    std::vector<std::pair<std::int32_t, OzmHatchingPatternPtr>> zPatterns;
    for (const OzmPropertyValue& zValue : std::span(zValues.GetStoredPropertyBeginForNoxInternalUse(),
                                                    zValues.GetStoredPropertyEndForNoxInternalUse())) {
        if (zValue.GetPropertyMajorType() != OZM_PROPTYPE_HATCHING_PATTERN) continue;
        zPatterns.emplace_back(zValue.first(), zValue.GetHatchingPatternValue());
    }
    return zPatterns;
}

/// Null when there is none.
OzmHatchingPatternPtr st_FindReplacement(const OzmHatchingPatternPtr& pzPattern, const OzmObjectFamily& zFamily,
                                         const OzmHatchingPatternMap& zPatternMap) {
    // An empty map means that nothing is to be exchanged, so the pattern stays whatever session it
    // belongs to. A null pattern comes back as null, which makes the caller remove the property.
    if (pzPattern.IsNull() || zPatternMap.empty()) return pzPattern;
    if (const auto it = zPatternMap.find(pzPattern); it != zPatternMap.end()) return it->second;
    // With a filled map, a pattern missing from it survives only if it already belongs to the
    // family's session.
    return pzPattern->GetModelSession() == zFamily.GetModelSession() ? pzPattern : nullptr;
}

}  // namespace

// ---- What a session holds beside the objects ----

void OzaMergeMaterialColor(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget) try {
    st_RequireSessions(pzSource, pzTarget);
    std::vector<OzmMaterialColor*> zColors;
    pzSource->GetAllMaterialColorInstance(&zColors);
    // The returned instance is dropped; the call matters only for its effect on the target.
    for (const OzmMaterialColor* pzColor : zColors) pzTarget->GetMaterialColorInstanceFor(pzColor->GetDefinition());
} catch (...) {
    RethrowLogged("OzaMergeMaterialColor");
}

void OzaMergeModelAttachedFile(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget) try {
    st_RequireSessions(pzSource, pzTarget);
    std::vector<OzuString> zIds;
    pzSource->CollectAllAttachedFileId(&zIds);
    for (const OzuString& strId : zIds) {
        // The id alone decides: a file that the target already has under this id stays, and the
        // contents are not compared.
        if (pzTarget->IsAttachedFileId(strId)) continue;
        pzTarget->GetAttachedFileMap().AddAttachedFile(strId, pzSource->GetAttachedFileMap().GetAttachedFile(strId));
    }
} catch (...) {
    RethrowLogged("OzaMergeModelAttachedFile");
}

void OzaMergeHatchingPatternContainer(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget,
                                      OzmHatchingPatternMap& zPatternMap) try {
    st_RequireSessions(pzSource, pzTarget);
    std::vector<OzmHatchingPatternPtr> zPatterns;
    pzSource->GetHatchingPatternContainer().GetAllHatchingPattern(&zPatterns);
    for (const OzmHatchingPatternPtr& pzPattern : zPatterns) {
        OzmHatchingPatternContainer* pzContainer = pzTarget->ModifyHatchingPatternContainer();
        const OzmHatchingPatternPtr pzSame = pzContainer->FindSamePattern(pzPattern);
        // Patterns the target already has are reused, so several source patterns may map to one
        // target pattern. An entry that the caller's map already holds for a pattern is kept.
        zPatternMap.emplace(pzPattern, pzSame.IsNull() ? pzContainer->CopyPattern(pzPattern) : pzSame);
    }
} catch (...) {
    RethrowLogged("OzaMergeHatchingPatternContainer");
}

// ---- Objects that change their session ----

void OzaOverWriteHatchingPatternProperty(OzmObjectPtr pzObject, OzmObjectFamily* pzFamily,
                                         const OzmHatchingPatternMap& zPatternMap) try {
    OzmElement* pElement = OzaDynamicCast<OzmElement>(pzObject.Get());
    if (!pElement) return;
    OzmPropertyContainer& zValues = *pElement->GetPropertyContainer();
    const auto zPatterns = st_GetStoredPatterns(zValues);
    // Without stored patterns the family stays unchanged too, and pzFamily may be null; it is
    // required only from here on.
    if (zPatterns.empty()) return;
    OZN_REQUIRE(pzFamily, "pzFamily != NULL");

    for (const auto& [iCode, pzPattern] : zPatterns) {
        // Say code 5 holds A, code 7 holds B, and the map has only A to C. Code 5 then gets C,
        // while code 7 is removed unless B already belongs to the family's session.
        if (const OzmHatchingPatternPtr pzNew = st_FindReplacement(pzPattern, *pzFamily, zPatternMap)) {
            zValues.SetProperty(iCode, OzmPropertyValue(pzNew));
        } else {
            zValues.RemoveProperty(iCode);
        }
    }
    // Last, or the new session's undo would record the element as one that it had before.
    pElement->SetObjectFamily(pzFamily);
} catch (...) {
    RethrowLogged("OzaOverWriteHatchingPatternProperty");
}

void RehomeObjects(const std::vector<OzmObjectPtr>& zObjects, OzmModelSession& zTarget,
                   const OzmHatchingPatternMap& zPatternMap) {
    for (const OzmObjectPtr& pzObject : zObjects) {
        OzaOverWriteHatchingPatternProperty(pzObject, zTarget.GetObjectFamily(), zPatternMap);
        // Needed even after the call above, which sets no family on objects that are not elements
        // or store no pattern.
        pzObject->SetObjectFamily(zTarget.GetObjectFamily());
    }
    // Only now, so that a listener that fails cannot leave the content in two sessions.
    for (const OzmObjectPtr& pzObject : zObjects) zTarget.RegisterObject(pzObject);
}

std::size_t CutRelationsOutOfSession(OzmElement& zElement) {
    if (!zElement.HasGenericRUHList()) return 0;
    // Collected first, since removing a pair while iterating would change the list under the
    // iterator. The tuples also hold both elements until the removal is done.
    std::vector<std::tuple<OzmElementPtr, OzmElementPtr, std::int32_t>> zRelations;
    for (auto it = zElement.GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
        if ((*it)->GetObjectFamily() == zElement.GetObjectFamily()) continue;
        const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
        zRelations.emplace_back(zRelation.GetMasterElement(), zRelation.GetSlaveElement(), it.GetCurrentMeaningCode());
    }
    // Removal goes through the master, whichever end of the relation zElement is.
    for (const auto& [pzMaster, pzSlave, iCode] : zRelations) pzMaster->RemoveGruhPair(pzSlave, iCode);
    return zRelations.size();
}

void ReportMovedObjects(const std::vector<OzmObjectPtr>& zObjects, std::vector<OzmObjectPtr>* pzMovedObjects) {
    if (!pzMovedObjects) return;
    for (const OzmObjectPtr& pzObject : zObjects) {
        // The entry in zObjects accounts for one reference, and the loop adds none. A count of 1
        // therefore means nobody else holds the object, while 2 means one more holder, which may
        // also be a second copy in the caller's hands.
        if (pzObject.GetObjectHeader()->GetRefCount() > 1) pzMovedObjects->push_back(pzObject);
    }
}

// ---- References to cloned elements ----

void CopyElementReferences(const OzmElementOwnerPtr& pzOriginalPointee, const OzmElementOwnerPtr& pzNewPointee,
                           const OzmElementMap* pzOrgToNew,
                           const std::function<bool(const OzmElementPtr&)>& isWanted) try {
    OZN_REQUIRE(pzOriginalPointee, "! pzOriginalPointee.IsNull()");
    OZN_REQUIRE(pzNewPointee, "! pzNewPointee.IsNull()");
    OZN_ASSERT(pzOriginalPointee->IsAliasLoaded());
    OZN_ASSERT(pzNewPointee->IsAliasLoaded());
    OZN_REQUIRE(pzOrgToNew, "pzOrgToNew != NULL");
    for (const OzmElementAliasPtr& pzAlias : pzOriginalPointee->GetElementAliasList().Snapshot()) {
        // The filter is asked last, so it sees only live elements that still belong to the
        // original owner.
        const OzmElementPtr pzElement = pzAlias->GetRegisteredElement();
        // A deleted element keeps its alias for as long as something holds it.
        if (!pzElement || pzElement->GetElementOwner() != pzOriginalPointee || !isWanted(pzElement)) continue;
        const OzmElementPtr pzDstElm = pzOrgToNew->FindElement(pzElement);
        // An accepted element without a clone ends the copying with an error, and relations copied
        // before it remain. When only some elements were cloned, isWanted must reject the others.
        OZN_REQUIRE(pzDstElm, "! pzDstElm.IsNull()");
        pzDstElm->CopyElementReferenceRelationFrom(pzElement);
    }
} catch (...) {
    RethrowLogged("OzaCopyElementReferenceOfPointerElementProperty");
}

void OzaCopyElementReferenceOfPointerElementProperty(const OzmElementOwnerPtr& pzOriginalPointee,
                                                     const OzmElementOwnerPtr& pzNewPointee,
                                                     OzmElementMap* pzOrgToNew) {
    // Accepts everything, so each element still in the original owner needs an entry in
    // pzOrgToNew.
    CopyElementReferences(pzOriginalPointee, pzNewPointee, pzOrgToNew, [](const OzmElementPtr&) { return true; });
}

}  // namespace ozn
