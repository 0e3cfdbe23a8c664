#include "ozn/model/component/OzmComponentScope.h"

#include <tuple>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepScope.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_model/component/OwnerScopeLink.h"
#include "ozn_model/object/OzmPrivateFuncs.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {

OzmComponentScope::OzmComponentScope() : m_zOwnerRUH(this), m_zOccTreesRUH(this), m_zCompRepsRUH(this) {}

OzmComponentScope::~OzmComponentScope() = default;

OzmComponentPtr OzmComponentScope::GetOwnerComponent() const { return m_zOwnerRUH.GetPair(); }

OzmElementOwnerPtr OzmComponentScope::OnGetOwnerElement() const { return GetOwnerComponent(); }

std::int32_t OzmComponentScope::IncreaseCompRepId() {
    const std::int32_t iId = OzaNextId(m_iLastCompRepId);
    PreChange();
    return m_iLastCompRepId = iId;
}

std::int32_t OzmComponentScope::IncreaseOccTreeId() {
    const std::int32_t iId = OzaNextId(m_iLastOccTreeId);
    PreChange();
    return m_iLastOccTreeId = iId;
}

void OzmComponentScope::AddRepresentation(const OzmCompRepPtr& pzRep) try {
    OZN_ASSERT(!pzRep.IsNull());
    OzaNextId(m_iLastCompRepId);  // Refuses before anything changes when no id is left.
    const bool bListed = pzRep->m_zOwnerScopeRUH.GetRawPair() == this;
    // An alias in the former component's scope would lead every path into the representation there.
    OzmElementAliasPtr pzFormerAlias = bListed ? nullptr : pzRep->GetElementAlias();
    if (pzFormerAlias && pzFormerAlias->GetBelongingScope().Get() == this) pzFormerAlias = nullptr;
    // The paths of references into the representation lead through its alias, which a store could not make.
    const OzmCompRepScope* pzContents = pzRep->m_zChildScopeRUH.GetRawPair();
    const bool bNeedsAlias = !bListed && !pzRep->GetElementAlias() && pzContents && pzContents->HasReferredAlias();

    // What can run out of memory comes first: the records of everything that changes, and the alias in this scope,
    // whose creation is whole by itself. What follows only relinks.
    std::vector<OzmImportedElementBasePtr> zReferences;
    PreChange();
    pzRep->PreChange();
    if (OzmObject* pFormerScope = pzRep->m_zOwnerScopeRUH.GetRawPair()) pFormerScope->PreChange();
    if (pzFormerAlias) {
        pzFormerAlias->PreChange();
        if (const OzmElementOwnerScopePtr pzAliasScope = pzFormerAlias->GetBelongingScope()) pzAliasScope->PreChange();
        zReferences = pzFormerAlias->GetElementReferenceList().Snapshot();
        for (const OzmImportedElementBasePtr& pzReference : zReferences) pzReference->PreChange();
    }
    OzmElementAliasPtr pzAlias;
    if (pzFormerAlias) {
        pzAlias = CreateElementAlias(pzRep);
    } else if (bNeedsAlias) {
        // As the representation's own first use would make it, keeping the index it had when that is free here.
        const std::uint64_t nIndex = pzRep->GetAssignedAliasIndex();
        pzAlias =
            CreateElementAliasWithSpecifiedIndex(nIndex != 0 && !LookupElementAliasById(nIndex) ? nIndex : 0, pzRep);
    }

    const OzmEditUnderWay zUnderWay(*this);
    m_zCompRepsRUH.Insert(nullptr, &pzRep->m_zOwnerScopeRUH);
    pzRep->SetId(IncreaseCompRepId());
    if (pzFormerAlias) {
        // What referred to the representation follows it to its new alias.
        for (const OzmImportedElementBasePtr& pzReference : zReferences) pzReference->ReplaceAlias(pzAlias);
        pzFormerAlias->DeleteElement();
    }
} catch (...) {
    RethrowLogged("OzmComponentScope::AddRepresentation");
}

void OzmComponentScope::PrepareAliasesOfReferredOwners() try {
    const auto prepare = [this](OzmElement& zOwner, const OzmElementOwnerScope* pzContents) {
        if (!pzContents || zOwner.GetElementAlias() || !pzContents->HasReferredAlias()) return;
        // Made on first use, as any path would make it: no step of the caller's.
        const OzmDerivedStateScope zDerived(*this);
        zOwner.PrepareElementAlias();
    };
    for (const OzmCompRepPtr& pzRep : m_zCompRepsRUH.Snapshot()) prepare(*pzRep, pzRep->m_zChildScopeRUH.GetRawPair());
    for (const OzmOccTreePtr& pzTree : m_zOccTreesRUH.Snapshot()) {
        prepare(*pzTree, pzTree->m_zChildScopeRUH.GetRawPair());
    }
} catch (...) {
    RethrowLogged("OzmComponentScope::PrepareAliasesOfReferredOwners");
}

OzmOccTreePtr OzmComponentScope::CreateOccTree(const OzmCompRepPtr& pzRep) try {
    OzmOccTreePtr pzOccTree = OzaCreateObject<OzmOccTree>(GetObjectFamily());
    pzOccTree->SetId(IncreaseOccTreeId());
    m_zOccTreesRUH.Insert(nullptr, &pzOccTree->m_zOwnerScopeRUH);
    if (pzRep) pzOccTree->CreateRootOccurrence(&pzRep->m_zUsersRUH);
    return pzOccTree;
} catch (...) {
    RethrowLogged("OzmComponentScope::CreateOccTree");
}

OzmOccTreePtr OzmComponentScope::GetCurrentOccTree() try {
    if (const OzmOccTreePtr pzCurrent = m_pzCurrentOccTree.Lock(); !pzCurrent || pzCurrent->IsDeletedObject()) {
        StoreCurrentOccTree(m_zOccTreesRUH.front());
    }
    return m_pzCurrentOccTree.Lock();
} catch (...) {
    RethrowLogged("OzmComponentScope::GetCurrentOccTree");
}

void OzmComponentScope::SetCurrentOccTree(const OzmOccTreePtr& pzOccTree) try {
    // The model goes first: it refuses a foreign tree, and must see the old one to know of the change.
    const OzmComponentPtr pzOwner = GetOwnerComponent();
    if (const OzmModelSessionPtr pzSession = GetModelSession();
        pzSession && pzOwner && pzOwner->GetType() == OZM_COMPONENT_TYPE_MODEL) {
        pzSession->GetModel()->SetCurrentOccTree(pzOccTree);
    }
    StoreCurrentOccTree(pzOccTree);
} catch (...) {
    RethrowLogged("OzmComponentScope::SetCurrentOccTree");
}

void OzmComponentScope::OnHandOverTo(OzmObject& zSuccessor) {
    static_cast<OzmComponentScope&>(zSuccessor).m_pzCurrentOccTree = m_pzCurrentOccTree;
}

void OzmComponentScope::OnPostSerialize(const OzmArchive&) {
    // Undo may have sent the current tree back to the component that it came from.
    const OzmOccTreePtr pzCurrent = m_pzCurrentOccTree.Lock();
    if (pzCurrent && pzCurrent->GetOwnerComponentScope() != this) StoreCurrentOccTree(nullptr);
}

bool OzmComponentScope::AliasMapSourceComparator::operator()(const AliasMapSource& zLeft,
                                                             const AliasMapSource& zRight) const {
    const auto key = [](const AliasMapSource& z) {
        return std::tuple(z.m_pzOrgRep.GetID(), z.m_pzNewRep.GetID(), z.m_iIndex);
    };
    return key(zLeft) < key(zRight);
}

void OzmComponentScope::BuildAliasMap(const OzmCompRepPtr& pzOrgRep, const OzmCompRepPtr& pzNewRep,
                                      const std::map<std::uint64_t, std::uint64_t>* pzReferredIdMap,
                                      AliasMap* pzAliasMap) try {
    OZN_REQUIRE(pzOrgRep, "! pzOrgRep.IsNull()");
    OZN_REQUIRE(pzNewRep, "! pzNewRep.IsNull()");
    OZN_REQUIRE(pzReferredIdMap, "pzReferredIdMap != NULL");
    if (!pzAliasMap) return;
    for (const auto& [nOldIndex, nNewIndex] : *pzReferredIdMap) {
        pzAliasMap->emplace(AliasMapSource{pzOrgRep, pzNewRep, static_cast<std::int32_t>(nOldIndex)},
                            static_cast<std::int32_t>(nNewIndex));
    }
} catch (...) {
    RethrowLogged("OzmComponentScope::BuildAliasMap");
}

std::int32_t OzmComponentScope::LookupNewAliasId(const AliasMap& zMap, const OzmCompRepPtr& pzOldUsedRep,
                                                 const OzmCompRepPtr& pzNewUsedRep, std::int32_t iIndex) try {
    OZN_REQUIRE(pzOldUsedRep, "! pzOldUsedRep.IsNull()");
    OZN_REQUIRE(pzNewUsedRep, "! pzNewUsedRep.IsNull()");
    const auto it = zMap.find({pzOldUsedRep, pzNewUsedRep, iIndex});
    return it == zMap.end() ? -1 : it->second;
} catch (...) {
    RethrowLogged("OzmComponentScope::LookupNewAliasId");
}

void OzmComponentScope::OnDeleteElement() try {
    m_zCompRepsRUH.DeleteAllElement();
    m_zOccTreesRUH.DeleteAllElement();
    m_zOwnerRUH.Detach(true);
    OzmElementOwnerScope::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmComponentScope::OnDeleteElement");
}

void OzmComponentScope::SerializeContents(OzmArchive& ar) try {
    OzmElementOwnerScope::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << m_iLastCompRepId << m_iLastOccTreeId;
    } else {
        ar >> m_iLastCompRepId >> m_iLastOccTreeId;
        // The counters only grow from 0: a negative one would hand out ids that are already taken.
        if (m_iLastCompRepId < 0 || m_iLastOccTreeId < 0) ar.Fail();
    }
} catch (...) {
    RethrowLogged("OzmComponentScope::SerializeContents");
}

void OzmComponentScope::SerializeRelations(OzmArchive& ar) try {
    OzmElementOwnerScope::SerializeRelations(ar);
    SerializeOwnerHandle(ar, m_zOwnerRUH);
    ar.Delay(m_zCompRepsRUH);
    ar.Delay(m_zOccTreesRUH);
} catch (...) {
    RethrowLogged("OzmComponentScope::SerializeRelations");
}

}  // namespace ozn
