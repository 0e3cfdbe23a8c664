#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/utility/error/OzuErrorLog.h"
#include "ozn_model/component/OzmAssemblyAccess.h"
#include "ozn_model/representation/OzmUnrecordedScope.h"
#include "ozn_model/session/MergeSupport.h"

namespace ozn {
namespace {

void st_CopyReferences(const OzmCompRepPtr& pzOriginal, const OzmCompRepPtr& pzClone, const OzmElementMap& zOrgToNew) {
    pzClone->PrepareElementAlias();
    pzClone->CopyElementReferenceRelationFrom(pzOriginal);
    CopyElementReferences(pzOriginal, pzClone, &zOrgToNew, [&](const OzmElementPtr& pzElement) {
        // The references to an attribute were doubled when it was copied.
        if (pzElement->IsKindOf(&classOzmAttribute)) return false;
        const bool bMayLackClone = pzElement->IsKindOf(&classOzmImportedElementBase) ||
                                   pzElement->IsKindOf(&classOzmExtraElement) ||
                                   pzElement->IsKindOf(&classOzmAlienSelection);
        return !bMayLackClone || !zOrgToNew.FindElement(pzElement).IsNull();
    });
}

/// Until a clone is in its component, the model holds nothing of it but the references that the copies of its
/// attributes took over; deleting the clone takes those away with its contents.
void st_Discard(const OzmCompRepPtr& pzClone) noexcept {
    try {
        const OzmUnrecordedScope zUnrecorded(*pzClone);
        pzClone->DeleteElement();
    } catch (...) {
        OzuErrorLog::ErrorPush("OzmCompRep::CreateClone", 0, "references left by a failed clone");
    }
}

/// Deletes the references that refer to the element through its own alias, and those that refer to them, first the
/// last. Each deleted reference leaves the list, so that nothing needs memory.
void st_DeleteReferencesTo(OzmElement& zElement, int nDepth) {
    const OzmElementAliasPtr pzAlias = zElement.GetIndividualAlias();
    if (!pzAlias || nDepth > 64) return;
    for (auto zReferences = pzAlias->GetElementReferenceList(); !zReferences.empty();
         zReferences = pzAlias->GetElementReferenceList()) {
        const OzmImportedElementBasePtr pzReference = *zReferences.begin();
        st_DeleteReferencesTo(*pzReference, nDepth + 1);
        pzReference->DeleteElement();
        if (!pzAlias->GetElementReferenceList().empty() && *pzAlias->GetElementReferenceList().begin() == pzReference) {
            return;  // It stays listed: nothing more can be done here.
        }
    }
}

/// Takes back a clone that is in its component already, with the references that it took over so far. What it did
/// is recorded; the taking back is not, as it brings back what the records hold.
void st_TakeBackAdded(const OzmCompRepPtr& pzClone) noexcept {
    try {
        const OzmUnrecordedScope zUnrecorded(*pzClone);
        st_DeleteReferencesTo(*pzClone, 0);
        // A clone that failed before it had contents has no scope to make now.
        if (OzmAssemblyAccess::HasCompRepScope(*pzClone)) {
            for (const OzmCompRepChildElementPtr& pzChild : pzClone->GetChildElementList()) {
                st_DeleteReferencesTo(*pzChild, 0);
            }
        }
        pzClone->DetachFromOwnerComponent();
        pzClone->DeleteElement();
    } catch (...) {
        OzuErrorLog::ErrorPush("OzmCompRep::CreateClone", 0, "a clone left by a failed taking over of references");
    }
}

/// A scope that the component made for the clone goes with it, empty again; the component was recorded before it.
void st_DropScopeMadeFor(OzmComponent& zOwner, const char* pszWhere) noexcept {
    try {
        const OzmUnrecordedScope zUnrecorded(zOwner);
        OzmAssemblyAccess::DropComponentScope(zOwner);
    } catch (...) {
        OzuErrorLog::ErrorPush(pszWhere, 0, "a scope left by a failed clone");
    }
}

}  // namespace

OzmCompRepPtr OzmCompRep::CreateSameTypeCompRep() const try {
    if (BodyOperation* pzOperation = GetActiveBodyOperation()) {
        OzmCompRepPtr pzClone = pzOperation->OnCreateSameTypeCompRep();
        OZN_ASSERT(!pzClone.IsNull());
        return pzClone;
    }
    OzmCompRepPtr pzClone = OzaCreateObject<OzmCompRep>(GetObjectFamily());
    pzClone->SetCompRepType(m_eType);
    return pzClone;
} catch (...) {
    RethrowLogged("OzmCompRep::CreateSameTypeCompRep");
}

void OzmCompRep::CopyElementsInCompRepFrom(const OzmCompRepPtr& pzSource, OzmElementMap* pzOrgToNew) try {
    CopyAllAttributeWithoutElementPropertyFrom(pzSource, pzOrgToNew);
    if (BodyOperation* pzOperation = GetActiveBodyOperation()) {
        return pzOperation->OnCopyElements(pzSource->m_pBody, m_pBody, pzOrgToNew);
    }
    for (const OzmCompRepChildElementPtr& pzChild : pzSource->GetChildElementList()) {
        pzChild->CreateCloneIntoForNoxInternalUse(this, pzOrgToNew);
    }
} catch (...) {
    RethrowLogged("OzmCompRep::CopyElementsInCompRepFrom");
}

OzmCompRepPtr OzmCompRep::CreateCloneImpl(const OzmComponentPtr& pzComponent, const OzmCompRepCloningPolicy& zPolicy,
                                          std::map<std::uint64_t, std::uint64_t>* pzReferredIdMap,
                                          OzmElementOwnerScope::AliasUnloading* pzUnloading) try {
    OzmCompRepPtr pzClone = CreateSameTypeCompRep();
    const bool bOwnerHadScope = OzmAssemblyAccess::HasComponentScope(*pzComponent);
    OzmElementMap zOrgToNew;
    try {
        pzClone->CopyPropertiesFrom(this);
        pzClone->CopyElementsInCompRepFrom(this, &zOrgToNew);
        CopyAllElementPropertyOfAttributeTo(pzClone, &zOrgToNew);
        pzClone->GetCompRepScope()->CopyAttachedFileMap(GetCompRepScope());
        if (pzReferredIdMap) GetChildScope()->CreateAliasIdMapForReference(zOrgToNew, pzReferredIdMap);
        if (pzUnloading) {
            PreChange();
            *pzUnloading = GetChildScope()->PrepareToUnloadAllAlias();
        }
        pzComponent->AddRepresentation(pzClone);
    } catch (...) {
        st_Discard(pzClone);
        if (!bOwnerHadScope) st_DropScopeMadeFor(*pzComponent, "OzmCompRep::CreateClone");
        throw;
    }
    if (zPolicy.IsForCopyReferringElementProperty()) {
        try {
            st_CopyReferences(this, pzClone, zOrgToNew);
        } catch (...) {
            st_TakeBackAdded(pzClone);
            if (!bOwnerHadScope) st_DropScopeMadeFor(*pzComponent, "OzmCompRep::CreateClone");
            throw;
        }
    }
    return pzClone;
} catch (...) {
    RethrowLogged("OzmCompRep::CreateClone");
}

OzmCompRepPtr OzmCompRep::CreateClone(const OzmComponentPtr& pzComponent,
                                      const OzmCompRepCloningPolicy* pzCloningPolicy,
                                      std::map<std::uint64_t, std::uint64_t>* pzReferredIdMap) try {
    OZN_REQUIRE(pzCloningPolicy, "pzCloningPolicy != NULL");
    OZN_ASSERT(!pzComponent.IsNull());
    BodyOperation* pzOperation = GetActiveBodyOperation();
    if (!pzOperation) {
        const OzmCompRepPtr pzThis = this;
        AliasBinding zBinding;
        const SharedDataPtr pzData = LoadContentsIfUnloaded(&zBinding);
        OzmCompRepPtr pzClone;
        OzmElementOwnerScope::AliasUnloading zUnloading;
        try {
            pzClone = CreateCloneImpl(pzComponent, *pzCloningPolicy, pzReferredIdMap, pzData ? &zUnloading : nullptr);
        } catch (...) {
            // Loaded for the copy only: the holder has everything still, and the load goes as it came, with no
            // memory needed, however short memory stays.
            if (pzData) TakeBackLoad(pzData, zBinding);
            throw;
        }
        // Made ready before the clone joined its component, so that once the clone is there the source is unloaded too.
        if (pzData) UnloadAgain(pzData, zUnloading);
        return pzClone;
    }

    if (pzOperation->OnIsBodyLoaded(m_pBody)) return CreateCloneImpl(pzComponent, *pzCloningPolicy, pzReferredIdMap);
    pzOperation->OnLoadBody(m_pBody);
    OzmCompRepPtr pzClone = CreateCloneImpl(pzComponent, *pzCloningPolicy, pzReferredIdMap);
    OZN_ASSERT(!pzClone.IsNull() && pzClone->GetCompRepType() == BREP_TYPE);
    pzOperation->OnUnloadBody(m_pBody);
    pzOperation->OnUnloadBody(pzClone->m_pBody);
    return pzClone;
} catch (...) {
    RethrowLogged("OzmCompRep::CreateClone");
}

OzmCompRepPtr OzmCompRep::CreateCloneIntoComponent(const OzmOccTreePtr& pzOrgTree, const OzmComponentPtr& pzNewOwner,
                                                   OzmOccTreePtr* pzOutTree) try {
    OZN_ASSERT(!pzOrgTree.IsNull());
    OZN_ASSERT(!pzNewOwner.IsNull());
    const OzmCompRepPtr pzThis = this;
    OzmCompRepPtr pzClone = CreateSameTypeCompRep();
    OZN_ASSERT(pzThis == pzOrgTree->GetRootOccurrence()->GetUsedRepresentation());
    const bool bOwnerHadScope = OzmAssemblyAccess::HasComponentScope(*pzNewOwner);
    AliasBinding zBinding;
    const SharedDataPtr pzData = LoadContentsIfUnloaded(&zBinding);

    OzmOccTreePtr pzNewTree;
    OzmElementOwnerScope::AliasUnloading zUnloading;
    bool bAdded = false;
    try {
        pzNewOwner->AddRepresentation(pzClone);
        bAdded = true;
        pzClone->CopyPropertiesFrom(pzThis);
        OzmElementMap zOrgToNew;
        pzClone->CopyElementsInCompRepFrom(pzThis, &zOrgToNew);
        pzNewTree = pzOrgTree->CreateCloneIntoComponent(pzNewOwner, pzClone, &zOrgToNew);
        pzNewTree->GetRootOccurrence()->SetRepresentation(pzClone);
        CopyAllElementPropertyOfAttributeTo(pzClone, &zOrgToNew);
        if (pzData) {
            // The last thing that may fail: what unloading the source again needs.
            PreChange();
            zUnloading = GetChildScope()->PrepareToUnloadAllAlias();
        }
    } catch (...) {
        // The new tree shows the clone, so it goes first; then the clone, and then the load as it came. None of it
        // needs memory.
        if (pzNewTree) pzNewTree->TakeBackUnfinishedClone();
        if (bAdded) st_TakeBackAdded(pzClone);
        if (!bOwnerHadScope) st_DropScopeMadeFor(*pzNewOwner, "OzmCompRep::CreateCloneIntoComponent");
        if (pzData) TakeBackLoad(pzData, zBinding);
        throw;
    }
    if (pzData) UnloadAgain(pzData, zUnloading);
    if (pzOutTree) *pzOutTree = pzNewTree;
    return pzClone;
} catch (...) {
    RethrowLogged("OzmCompRep::CreateCloneIntoComponent");
}

}  // namespace ozn
