// The operations on a scope's contents as a whole.
#include <algorithm>
#include <limits>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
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

std::vector<OzmElementOwnerScope::ComingAlias> OzmElementOwnerScope::PrepareToTakeOverAliases(
    const OzmElementOwnerScope& zSource, const std::vector<const OzmElement*>& zComing) {
    std::vector<ComingAlias> zAliases;
    if (&zSource == this) return zAliases;
    for (const OzmElementAliasPtr& pzOldAlias : zSource.m_zAliasesRUH) {
        if (pzOldAlias->m_zOwnerScopeRUH.GetRawPair() != &zSource) continue;
        OzmElementPtr pzElement = pzOldAlias->GetRegisteredElement();
        if (!pzElement || !std::binary_search(zComing.begin(), zComing.end(), pzElement.Get())) continue;
        zAliases.push_back({pzOldAlias, nullptr, std::move(pzElement), pzOldAlias->m_zReferencesRUH.Snapshot()});
    }
    if (zAliases.empty()) return zAliases;
    // As MakeNewAliasIndex would for each of them.
    OZN_REQUIRE(
        m_nNextAliasIndex != 0 && zAliases.size() <= std::numeric_limits<std::uint64_t>::max() - m_nNextAliasIndex,
        "no alias index is left");
    for (ComingAlias& zAlias : zAliases) zAlias.pzNew = OzaCreateObject<OzmElementAlias>(GetObjectFamily());
    return zAliases;
}

void OzmElementOwnerScope::TakeOverPreparedAliases(const std::vector<ComingAlias>& zAliases) {
    for (const ComingAlias& zAlias : zAliases) {
        ForgetAliasTable();
        PreChange();
        const std::uint64_t nIndex = m_nNextAliasIndex++;
        m_zAliasesRUH.Insert(nullptr, &zAlias.pzNew->m_zOwnerScopeRUH);
        zAlias.pzNew->SetIndex(nIndex);
        zAlias.pzNew->RegisterElement(&zAlias.pzElement->m_zAliasRUH);
        zAlias.pzElement->SetAssignedAliasIndex(nIndex);
        for (const OzmImportedElementBasePtr& pzReference : zAlias.zReferences) pzReference->ReplaceAlias(zAlias.pzNew);
        zAlias.pzOld->DeleteElement();
    }
}

void OzmElementOwnerScope::UnloadAllAlias() try {
    const OzmElementOwnerPtr pzAliasOwner = GetOwnerElement();
    OZN_ASSERT(!pzAliasOwner.IsNull());
    for (const OzmElementAliasPtr& pzAlias : m_zAliasesRUH) {
        const OzmAliasPath zPath = pzAlias->GetAliasPath();
        for (const OzmImportedElementBasePtr& pzReference : pzAlias->GetElementReferenceList().Snapshot()) {
            pzReference->SetUnloadedAlias(pzReference->GetSpecifyingOccurrence(), zPath, pzAliasOwner);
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
