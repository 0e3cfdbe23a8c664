// The operations on a scope's contents as a whole.
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn_model/session/OzmFireModelEvent.h"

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

std::vector<OzmElementOwnerScope::ComingAlias> OzmElementOwnerScope::PrepareComingAliases(
    const OzmElementOwnerScope& zSource, const std::vector<const OzmElement*>* pzComing, bool bRecord) {
    std::vector<ComingAlias> zAliases;
    if (&zSource == this) return zAliases;
    zAliases.reserve(zSource.m_zAliasesRUH.GetCount());
    for (const OzmElementAliasPtr& pzOld : zSource.m_zAliasesRUH) {
        if (pzOld->m_zOwnerScopeRUH.GetRawPair() != &zSource) continue;
        OzmElementPtr pzElement = pzOld->GetRegisteredElement();
        if (!pzElement) continue;
        const bool bComes = pzComing ? std::binary_search(pzComing->begin(), pzComing->end(), pzElement.Get())
                                     : pzElement->GetElementOwnerScope() == &zSource;
        if (bComes) zAliases.push_back({pzOld, nullptr, std::move(pzElement), pzOld->m_zReferencesRUH.Snapshot()});
    }
    if (zAliases.empty()) return zAliases;
    // As MakeNewAliasIndex would for each of them.
    OZN_REQUIRE(
        m_nNextAliasIndex != 0 && zAliases.size() <= std::numeric_limits<std::uint64_t>::max() - m_nNextAliasIndex,
        "no alias index is left");
    for (ComingAlias& zAlias : zAliases) {
        zAlias.pzNew = OzaCreateObject<OzmElementAlias>(GetObjectFamily());
        if (!bRecord) continue;
        zAlias.pzOld->PreChange();
        zAlias.pzElement->PreChange();
        for (const OzmImportedElementBasePtr& pzReference : zAlias.zReferences) pzReference->PreChange();
    }
    return zAliases;
}

void OzmElementOwnerScope::TakeOverPreparedAliases(const OzmElementOwnerScope& zSource,
                                                   std::vector<ComingAlias>& zAliases) {
    for (ComingAlias& zAlias : zAliases) {
        if (!zAlias.pzNew || zAlias.pzOld->GetBelongingScope() != &zSource) continue;
        const OzmElementPtr pzElement = zAlias.pzOld->GetRegisteredElement();
        if (!pzElement || pzElement->GetElementOwnerScope() != this) continue;
        const OzmElementAliasPtr pzNew = std::move(zAlias.pzNew);
        InstallElementAlias(pzNew, 0, pzElement);
        for (const OzmImportedElementBasePtr& pzReference : zAlias.zReferences) pzReference->ReplaceAlias(pzNew);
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

    zTakeOver.zAliases = PrepareComingAliases(*pzSource, nullptr, true);
    const bool bRebinds = std::any_of(zTakeOver.zAliases.begin(), zTakeOver.zAliases.end(),
                                      [](const ComingAlias& zAlias) { return !zAlias.zReferences.empty(); });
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

void OzmElementOwnerScope::UnloadAllAlias() try {
    AliasUnloading zPrepared = PrepareToUnloadAllAlias();
    UnloadAllAlias(zPrepared);
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::UnloadAllAlias");
}

OzmElementOwnerScope::AliasUnloading OzmElementOwnerScope::PrepareToUnloadAllAlias() try {
    OZN_ASSERT(!GetOwnerElement().IsNull());
    // What can run out of memory comes before the first change: each alias's path and the references bound to it,
    // and the records of everything that changes, among them the elements that the aliases let go of.
    // A path of its own for each reference, since each takes its path over: a long one is no copy in the change.
    AliasUnloading zPrepared;
    std::size_t nReferences = 0;
    for (const OzmElementAliasPtr& pzAlias : m_zAliasesRUH) nReferences += pzAlias->GetElementReferenceList().size();
    zPrepared.zUnbindings.reserve(nReferences);
    PreChange();
    for (const OzmElementAliasPtr& pzAlias : m_zAliasesRUH) {
        const OzmAliasPath zPath = pzAlias->GetAliasPath();
        pzAlias->PreChange();
        if (const OzmElementPtr pzElement = pzAlias->GetRegisteredElement()) pzElement->PreChange();
        for (const OzmImportedElementBasePtr& pzReference : pzAlias->GetElementReferenceList()) {
            zPrepared.zUnbindings.push_back({pzReference, zPath});
            pzReference->PreChange();
        }
    }
    zPrepared.bMade = true;
    return zPrepared;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::UnloadAllAlias");
}

void OzmElementOwnerScope::UnloadAllAlias(AliasUnloading& zPrepared) try {
    // Everything that changes was told of in the preparation.
    const OzmEditUnderWay zUnderWay(*this);
    const OzmElementOwnerPtr pzAliasOwner = GetOwnerElement();
    for (AliasUnloading::Unbinding& zUnbinding : zPrepared.zUnbindings) {
        const OzmImportedElementBasePtr& pzReference = zUnbinding.pzReference;
        pzReference->SetUnloadedAlias(pzReference->GetSpecifyingOccurrence(), std::move(zUnbinding.zPath),
                                      pzAliasOwner);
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
