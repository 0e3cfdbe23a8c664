// The operations on a scope's contents as a whole.
#include <algorithm>
#include <limits>
#include <vector>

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

void OzmElementOwnerScope::TakeBackNewAlias(OzmElement& zElement, std::uint64_t nFormerIndex) noexcept try {
    OzmElementAlias* pAlias = zElement.m_zAliasRUH.GetRawPair();
    if (!pAlias || pAlias->m_zOwnerScopeRUH.GetRawPair() != this) return;
    const OzmElementAliasPtr pzAlias(pAlias);
    ForgetAliasTable();
    pAlias->RegisterElement(nullptr);
    pAlias->m_zOwnerScopeRUH.Detach(true);
    zElement.SetAssignedAliasIndex(nFormerIndex);
} catch (...) {
    ClearCaught("OzmElementOwnerScope::TakeBackNewAlias", "the alias stays");
}

OzmElementOwnerScope::TakeOver OzmElementOwnerScope::PrepareTakeOver(const OzmElementOwnerScopePtr& pzSource) try {
    OZN_ASSERT(!pzSource.IsNull());
    TakeOver zTakeOver{pzSource,
                       pzSource->m_zImportedElementsRUH.Snapshot(),
                       pzSource->m_zAttributesRUH.Snapshot(),
                       pzSource->m_zExtraElementsRUH.Snapshot(),
                       {}};
    PreChange();
    pzSource->PreChange();
    const auto record = [](const auto& zItems) {
        for (const auto& pzItem : zItems) pzItem->PreChange();
    };
    record(zTakeOver.zReferences);
    record(zTakeOver.zAttributes);
    record(zTakeOver.zExtras);

    bool bRebinds = false;
    zTakeOver.zAliases.reserve(pzSource->m_zAliasesRUH.GetCount());
    for (const OzmElementAliasPtr& pzOld : pzSource->m_zAliasesRUH) {
        // Only an alias whose element is the source's can come here, once the element has.
        const OzmElementPtr pzElement = pzOld->GetRegisteredElement();
        if (!pzElement || pzElement->GetElementOwnerScope() != pzSource) continue;
        TakeOver::Alias& zAlias = zTakeOver.zAliases.emplace_back(TakeOver::Alias{
            pzOld, OzaCreateObject<OzmElementAlias>(GetObjectFamily()), pzOld->GetElementReferenceList().Snapshot()});
        pzOld->PreChange();
        pzElement->PreChange();
        record(zAlias.zBound);
        bRebinds |= !zAlias.zBound.empty();
    }
    // A reference bound here needs the path through this scope's owner, as binding it would make it; last, since it
    // stays made.
    if (const OzmElementOwnerPtr pzOwner = bRebinds ? GetOwnerElement() : nullptr;
        pzOwner && pzOwner->GetElementOwner()) {
        pzOwner->PrepareElementAlias();
    }
    return zTakeOver;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::PrepareTakeOver");
}

void OzmElementOwnerScope::TakeOverItems(const TakeOver& zTakeOver) {
    const OzmElementOwnerScope& zSource = *zTakeOver.pzSource;
    const auto take = [this](const auto& zItems, const auto& zSourceRUH, auto pfnAdd) {
        for (const auto& pzItem : zItems) {
            if (pzItem->m_zOwnerScopeRUH.GetPairRUH() != &zSourceRUH) continue;
            pzItem->m_zOwnerScopeRUH.Detach(true);
            (this->*pfnAdd)(pzItem);
        }
    };
    take(zTakeOver.zReferences, zSource.m_zImportedElementsRUH, &OzmElementOwnerScope::AddImportedElement);
    take(zTakeOver.zAttributes, zSource.m_zAttributesRUH, &OzmElementOwnerScope::AddAttribute);
    take(zTakeOver.zExtras, zSource.m_zExtraElementsRUH, &OzmElementOwnerScope::AddExtraElement);
}

void OzmElementOwnerScope::TakeOverPreparedAliases(TakeOver& zTakeOver) {
    for (TakeOver::Alias& zAlias : zTakeOver.zAliases) {
        if (!zAlias.pzNew || zAlias.pzOld->GetBelongingScope() != zTakeOver.pzSource) continue;
        const OzmElementPtr pzElement = zAlias.pzOld->GetRegisteredElement();
        if (!pzElement || pzElement->GetElementOwnerScope() != this) continue;
        const OzmElementAliasPtr pzNew = std::move(zAlias.pzNew);
        InstallElementAlias(pzNew, 0, pzElement);
        for (const OzmImportedElementBasePtr& pzReference : zAlias.zBound) pzReference->ReplaceAlias(pzNew);
        zAlias.pzOld->DeleteElement();
    }
}

void OzmElementOwnerScope::UnloadAllAlias() try { UnloadAllAlias(PrepareToUnloadAllAlias()); } catch (...) {
    RethrowLogged("OzmElementOwnerScope::UnloadAllAlias");
}

OzmElementOwnerScope::AliasUnloading OzmElementOwnerScope::PrepareToUnloadAllAlias() try {
    OZN_ASSERT(!GetOwnerElement().IsNull());
    // What can run out of memory comes before the first change: each alias's path and the references bound to it,
    // and the records of everything that changes, among them the elements that the aliases let go of.
    AliasUnloading zPrepared;
    zPrepared.zUnbindings.reserve(m_zAliasesRUH.GetCount());
    PreChange();
    for (const OzmElementAliasPtr& pzAlias : m_zAliasesRUH) {
        AliasUnloading::Unbinding& zUnbinding = zPrepared.zUnbindings.emplace_back(
            AliasUnloading::Unbinding{pzAlias->GetAliasPath(), pzAlias->GetElementReferenceList().Snapshot()});
        pzAlias->PreChange();
        if (const OzmElementPtr pzElement = pzAlias->GetRegisteredElement()) pzElement->PreChange();
        for (const OzmImportedElementBasePtr& pzReference : zUnbinding.zReferences) pzReference->PreChange();
    }
    zPrepared.bMade = true;
    return zPrepared;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::UnloadAllAlias");
}

void OzmElementOwnerScope::UnloadAllAlias(const AliasUnloading& zPrepared) try {
    const OzmElementOwnerPtr pzAliasOwner = GetOwnerElement();
    for (const AliasUnloading::Unbinding& zUnbinding : zPrepared.zUnbindings) {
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
