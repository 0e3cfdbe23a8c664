// The operations on a scope's contents as a whole.
#include <algorithm>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"

namespace ozn {

void OzmElementOwnerScope::MoveAllElementsInElementOwnerFrom(const OzmElementOwnerScopePtr& pzSource) try {
    OZN_ASSERT(!pzSource.IsNull());
    if (pzSource == this) return;

    const auto move = [this](const auto& zSourceRUH, auto pfnAdd) {
        for (const auto& pzItem : zSourceRUH.Snapshot()) {
            // A listener may have taken it elsewhere meanwhile.
            if (pzItem->m_zOwnerScopeRUH.GetPairRUH() != &zSourceRUH) continue;
            pzItem->m_zOwnerScopeRUH.Detach(true);
            (this->*pfnAdd)(pzItem);
        }
    };
    move(pzSource->m_zImportedElementsRUH, &OzmElementOwnerScope::AddImportedElement);
    move(pzSource->m_zAttributesRUH, &OzmElementOwnerScope::AddAttribute);
    move(pzSource->m_zExtraElementsRUH, &OzmElementOwnerScope::AddExtraElement);
    TakeOverAliasesFrom(pzSource);
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::MoveAllElementsInElementOwnerFrom");
}

void OzmElementOwnerScope::TakeOverAliasesFrom(const OzmElementOwnerScopePtr& pzSource) {
    if (pzSource == this) return;
    for (const OzmElementAliasPtr& pzOldAlias : pzSource->m_zAliasesRUH.Snapshot()) {
        if (pzOldAlias->GetBelongingScope() != pzSource) continue;
        const OzmElementPtr pzElement = pzOldAlias->GetRegisteredElement();
        if (!pzElement || pzElement->GetElementOwnerScope() != this) continue;
        OzmElementAlias::ReplaceAliasOfElementReference(pzOldAlias, CreateElementAlias(pzElement));
        pzOldAlias->DeleteElement();
    }
}

void OzmElementOwnerScope::UnloadAllAlias() try {
    const OzmElementOwnerPtr pzAliasOwner = GetOwnerElement();
    OZN_ASSERT(!pzAliasOwner.IsNull());
    // What can run out of memory comes before the first change: each alias's path and the references bound to it,
    // and the records of everything that changes, among them the elements that the aliases let go of.
    struct Unbinding {
        OzmAliasPath zPath;
        std::vector<OzmImportedElementBasePtr> zReferences;
    };
    std::vector<Unbinding> zUnbindings;
    zUnbindings.reserve(m_zAliasesRUH.GetCount());
    PreChange();
    for (const OzmElementAliasPtr& pzAlias : m_zAliasesRUH) {
        Unbinding& zUnbinding =
            zUnbindings.emplace_back(Unbinding{pzAlias->GetAliasPath(), pzAlias->GetElementReferenceList().Snapshot()});
        pzAlias->PreChange();
        if (const OzmElementPtr pzElement = pzAlias->GetRegisteredElement()) pzElement->PreChange();
        for (const OzmImportedElementBasePtr& pzReference : zUnbinding.zReferences) pzReference->PreChange();
    }
    for (const Unbinding& zUnbinding : zUnbindings) {
        for (const OzmImportedElementBasePtr& pzReference : zUnbinding.zReferences) {
            pzReference->SetUnloadedAlias(pzReference->GetSpecifyingOccurrence(), zUnbinding.zPath, pzAliasOwner);
        }
    }
    m_zAliasesRUH.RemoveAll(true);
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::UnloadAllAlias");
}

void OzmElementOwnerScope::CreateAliasIdMapForReference(const OzmElementMap& zElementMap,
                                                        std::map<std::uint64_t, std::uint64_t>* pzIdMap) const try {
    OZN_REQUIRE(pzIdMap, "pzIdMap != NULL");
    for (const OzmElementAliasPtr& pzAlias : m_zAliasesRUH) {
        const OzmElementPtr pzElement = pzAlias->GetRegisteredElement();
        if (!pzElement || pzAlias->GetElementReferenceList().empty()) continue;
        if (const OzmElementPtr pzCounterpart = zElementMap.FindElement(pzElement)) {
            pzIdMap->emplace(pzAlias->GetIndex(), pzCounterpart->PrepareElementAlias()->GetIndex());
        }
    }
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::CreateAliasIdMapForReference");
}

bool OzmElementOwnerScope::HasReferredAlias() const {
    return std::any_of(m_zAliasesRUH.begin(), m_zAliasesRUH.end(),
                       [](const OzmElementAliasPtr& pzAlias) { return !pzAlias->GetElementReferenceList().empty(); });
}

void OzmElementOwnerScope::RefreshElementAliasListForNoxInternalUse(std::vector<OzmElementAliasPtr>* pzAliases) try {
    if (pzAliases) pzAliases->clear();
    for (const OzmElementAliasPtr& pzAlias : m_zAliasesRUH.Snapshot()) {
        if (pzAlias->GetBelongingScope() != this) continue;
        if (pzAliases) {
            pzAlias->m_zOwnerScopeRUH.Detach(true);
            pzAliases->push_back(pzAlias);
        } else {
            pzAlias->DeleteElement();
        }
    }
    PreChange();
    m_nNextAliasIndex = 1;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::RefreshElementAliasListForNoxInternalUse");
}

void OzmElementOwnerScope::RestoreElementAliasListForNoxInternalUse(
    const std::vector<OzmElementAliasPtr>& zAliases) try {
    for (const OzmElementAliasPtr& pzAlias : zAliases) {
        pzAlias->SetIndex(MakeNewAliasIndex());
        const OzmElementPtr pzElement = pzAlias->GetRegisteredElement();
        if (pzElement && !pzElement->IsDeletedObject()) m_zAliasesRUH.Insert(nullptr, &pzAlias->m_zOwnerScopeRUH);
    }
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::RestoreElementAliasListForNoxInternalUse");
}

}  // namespace ozn
