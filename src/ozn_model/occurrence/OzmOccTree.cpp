#include "ozn/model/occurrence/OzmOccTree.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/component/OzmComponentScope.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_model/component/OwnerScopeLink.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/occurrence/OccurrenceTakeBack.h"

namespace ozn {

OzmOccTree::OzmOccTree() : m_zOwnerScopeRUH(this), m_zChildScopeRUH(this) {}

OzmOccTree::~OzmOccTree() = default;

OzmComponentScopePtr OzmOccTree::GetOwnerComponentScope() const { return m_zOwnerScopeRUH.GetPair(); }
OzmOccTreePtr OzmOccTree::GetNextInComponent() const { return m_zOwnerScopeRUH.GetNextAsRing(); }

OzmElementOwnerScopePtr OzmOccTree::GetElementOwnerScope() const try {
    return m_zOwnerScopeRUH.GetRawPair();
} catch (...) {
    RethrowLogged("OzmOccTree::GetElementOwner");
}

OzmComponentPtr OzmOccTree::GetOwnerComponent() const try {
    const OzmComponentScope* pScope = m_zOwnerScopeRUH.GetRawPair();
    return pScope ? pScope->GetOwnerComponent() : nullptr;
} catch (...) {
    RethrowLogged("OzmOccTree::GetOwnerComponent");
}

OzmOccTreeScopePtr OzmOccTree::GetOccTreeScope() try {
    return PrepareChildScope(m_zChildScopeRUH, &OzmOccTreeScope::m_zOwnerRUH);
} catch (...) {
    RethrowLogged("OzmOccTree::GetOccTreeScope");
}

OzmElementOwnerScopePtr OzmOccTree::OnGetChildScope() try { return GetOccTreeScope(); } catch (...) {
    RethrowLogged("OzmOccTree::OnGetChildScope");
}

OzmOccurrencePtr OzmOccTree::FindRootOccurrence() const {
    const OzmOccTreeScope* pScope = m_zChildScopeRUH.GetRawPair();
    return pScope ? pScope->m_zRootRUH.GetPair() : nullptr;
}

OzmOccurrencePtr OzmOccTree::GetRootOccurrence() { return GetOccTreeScope()->GetRootOccurrence(); }
void OzmOccTree::SetRootOccurrence(const OzmOccurrencePtr& pzRoot) { GetOccTreeScope()->SetRootOccurrence(pzRoot); }

OzmOccurrencePtr OzmOccTree::CreateRootOccurrence(const OzmCompRepPtr& pzCompRep) try {
    OZN_ASSERT(!pzCompRep.IsNull());
    return CreateRootOccurrence(&pzCompRep->m_zUsersRUH);
} catch (...) {
    RethrowLogged("OzmOccTree::CreateRootOccurrence");
}

OzmOccurrencePtr OzmOccTree::CreateRootOccurrence(OzmOccurrence::UsingOccurrenceRUH* pzUsers) {
    return GetOccTreeScope()->CreateRootOccurrence(pzUsers);
}

OzmOccurrencePtr OzmOccTree::CreateOccurrence(const OzmOccurrencePtr& pzBase) {
    return GetOccTreeScope()->CreateOccurrence(pzBase);
}
OzmOccInstPtr OzmOccTree::CreateOccInst(const OzmOccInstPtr& pzBase) {
    return GetOccTreeScope()->CreateOccInst(pzBase);
}
std::int32_t OzmOccTree::IncreaseOccId() { return GetOccTreeScope()->IncreaseOccId(); }
std::int32_t OzmOccTree::IncreaseOccInstId() { return GetOccTreeScope()->IncreaseOccInstId(); }

void OzmOccTree::TransformAsElementOwner(double dZeroTol, const double* adMatrix) {
    OzmPropertyContainer::TransformProperties(dZeroTol, adMatrix);
    OnPostTransformProperties(dZeroTol, adMatrix);
    GetOccTreeScope()->TransformElementOwnerScope(dZeroTol, adMatrix);
}

OzmOccTreePtr OzmOccTree::CreateCloneIntoComponent(const OzmComponentPtr& pzNewOwner, const OzmCompRepPtr& pzCompRep,
                                                   OzmElementMap* pzOrgToNew) try {
    OZN_ASSERT(!pzNewOwner.IsNull());
    OZN_ASSERT(!pzCompRep.IsNull());
    OZN_ASSERT(pzCompRep->GetOwnerComponent() == pzNewOwner);
    OzmElementMap zLocalMap;
    if (!pzOrgToNew) pzOrgToNew = &zLocalMap;

    const OzmOccurrencePtr pzOldRoot = GetRootOccurrence();
    OzmOccTreePtr pzNewTree = pzNewOwner->CreateOccTree();
    try {
        pzNewTree->CopyPropertiesFrom(this);
        const OzmOccurrencePtr pzNewRoot = pzNewTree->CreateRootOccurrence(pzCompRep);
        pzOrgToNew->InsertOccurrence(pzOldRoot, pzNewRoot);
        pzNewRoot->CopyPropertiesFrom(pzOldRoot);
        pzNewRoot->CopyChildrenFrom(pzOldRoot, pzOrgToNew);

        pzNewTree->CopyAllAttributeWithoutElementPropertyFrom(this, pzOrgToNew);
        CopyAllElementPropertyOfAttributeTo(pzNewTree, pzOrgToNew);
    } catch (...) {
        pzNewTree->TakeBackUnfinishedClone();
        throw;
    }
    return pzNewTree;
} catch (...) {
    RethrowLogged("OzmOccTree::CreateCloneIntoComponent");
}

OzmOccTree::MemberEnds OzmOccTree::NoteMemberEnds(OzmOccTreeScope& zScope) {
    return {&zScope, zScope.m_zOccurrencesRUH.GetLastRUH(), zScope.m_zOccInstsRUH.GetLastRUH()};
}

void OzmOccTree::TakeBackMembersSince(const MemberEnds& zEnds) noexcept {
    OzmOccTreeScope& zScope = *zEnds.pzScope;
    // The first member after the noted end, or null.
    const auto first = [](auto& zList, auto* pLast) {
        auto* pFirst = pLast ? pLast->GetNextRUH() : zList.GetFirstRUH();
        return pFirst && pFirst->GetRawObject() ? pFirst : nullptr;
    };
    // First every link that a new member has, to old objects and to each other, so that none keeps another alive.
    std::size_t nOccs = 0, nOccInsts = 0;
    for (auto* pRUH = first(zScope.m_zOccurrencesRUH, zEnds.pLastOcc); pRUH && pRUH->GetRawObject();
         pRUH = pRUH->GetNextRUH(), ++nOccs) {
        OzmOccurrence& zOcc = *pRUH->GetRawObject();
        try {
            zOcc.m_zBaseRUH.Detach(true);
            zOcc.m_zRepresentationRUH.Detach(true);
            zOcc.m_zParentOccInstRUH.Detach(true);
            zOcc.m_zRootRUH.Detach(true);
        } catch (...) {
            ClearCaught("OzmOccTree::TakeBackMembersSince", "a link stays");
        }
    }
    for (auto* pRUH = first(zScope.m_zOccInstsRUH, zEnds.pLastOccInst); pRUH && pRUH->GetRawObject();
         pRUH = pRUH->GetNextRUH(), ++nOccInsts) {
        OzmOccInst& zOccInst = *pRUH->GetRawObject();
        try {
            zOccInst.m_zBaseRUH.Detach(true);
            zOccInst.m_zParentOccurrenceRUH.Detach(true);
        } catch (...) {
            ClearCaught("OzmOccTree::TakeBackMembersSince", "a link stays");
        }
    }
    // Then the scope lets them go, which ends them. Each pass takes one member, so the count bounds the passes.
    try {
        for (; nOccInsts != 0; --nOccInsts) {
            if (auto* pRUH = first(zScope.m_zOccInstsRUH, zEnds.pLastOccInst)) pRUH->Detach(true);
        }
        for (; nOccs != 0; --nOccs) {
            if (auto* pRUH = first(zScope.m_zOccurrencesRUH, zEnds.pLastOcc)) pRUH->Detach(true);
        }
    } catch (...) {
        ClearCaught("OzmOccTree::TakeBackMembersSince", "a member stays");
    }
}

void OzmOccTree::TakeBackUnfinishedClone() noexcept {
    // Whatever the records cost, the take-back runs to its end; the clone is dropped afterwards by its last holder.
    const OzmObjectAccess::ElementDeletionScope zTakingBack(*this);
    OzmObjectAccess::NoteChangeInElementDeletion(*this);
    if (OzmOccTreeScope* pScope = m_zChildScopeRUH.GetRawPair()) {
        TakeBackMembersSince({pScope, nullptr, nullptr});
        try {
            if (!pScope->GetAttributeList().empty() || !pScope->GetElementAliasList().empty() ||
                !pScope->GetImportedElementBaseList().empty()) {
                pScope->OzmElementOwnerScope::OnDeleteElement();
            }
        } catch (...) {
            ClearCaught("OzmOccTree::CreateCloneIntoComponent", "an attribute of the unfinished copy stays");
        }
    }
    try {
        m_zOwnerScopeRUH.Detach(true);
    } catch (...) {
        ClearCaught("OzmOccTree::CreateCloneIntoComponent", "the unfinished copy stays");
    }
}

void OzmOccTree::OnDeleteElement() try {
    const OzmComponentPtr pzOwner = GetOwnerComponent();
    if (const OzmOccTreeScopePtr pzScope = m_zChildScopeRUH.GetPair()) pzScope->DeleteElement();
    m_zOwnerScopeRUH.Detach(true);
    OzmElement::OnDeleteElement();

    const OzmModelSession* pzSession = GetModelSessionRawPointer();
    if (const OzmModelPtr pzModel = pzSession ? pzSession->GetModel() : nullptr) pzModel->ForgetOccTree(this, pzOwner);
} catch (...) {
    RethrowLogged("OzmOccTree::OnDeleteElement");
}

void OzmOccTree::SerializeRelations(OzmArchive& ar) try {
    OzmElementOwner::SerializeRelations(ar);
    ar.Delay(m_zOwnerScopeRUH);
    ar.Delay(m_zChildScopeRUH);
} catch (...) {
    RethrowLogged("OzmOccTree::SerializeRelations");
}

void OzmOccTree::OnPostSerialize(const OzmArchive& ar) try {
    OzmElementOwner::OnPostSerialize(ar);
    if (GetId() < 0 && m_zOwnerScopeRUH.IsPairSet()) SetId(m_zOwnerScopeRUH.GetRawPair()->IncreaseOccTreeId());
} catch (...) {
    RethrowLogged("OzmOccTree::OnPostSerialize");
}

}  // namespace ozn
