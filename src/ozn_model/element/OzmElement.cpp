#include "ozn/model/element/OzmElement.h"

#include <tuple>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/relation/OzmGenericRUHListSpares.h"

namespace ozn {
namespace {

constexpr std::uint32_t kFirstSchemaWithId = 5;

}  // namespace

OzmElement::OzmElement() : m_zAliasRUH(this) {}

OzmElement::~OzmElement() { DeleteGenericRUHList(); }

OzmElementOwnerPtr OzmElement::GetElementOwner() const try {
    const OzmElementOwnerScopePtr pzScope = GetElementOwnerScope();
    return pzScope ? pzScope->GetOwnerElement() : nullptr;
} catch (...) {
    RethrowLogged("OzmElement::GetElementOwner");
}

bool OzmElement::IsDeletedObject() const try { return m_iId >= 0 && GetElementOwnerScope().IsNull(); } catch (...) {
    RethrowLogged("OzmElement::IsDeletedObject");
}

void OzmElement::DeleteElement() try {
    const OzmElementPtr pzSelf(this);
    {
        const OzmObjectAccess::ElementDeletionScope zInProgress(*this);
        OnDeleteElement();
    }
    OzmObjectHeader* pHeader = GetObjectHeader();
    OZN_REQUIRE(pHeader, "GetObjectHeader() != NULL");
    if (pHeader->IsLockedForNoxInternalUse()) {
        pHeader->SetLockForNoxInternalUse(false);
        pHeader->DecRef();
    }
} catch (...) {
    RethrowLogged("OzmElement::DeleteElement");
}

void OzmElement::OnDeleteElement() { DeleteGenericRUHList(); }

void OzmElement::OnFinalize() try { DeleteGenericRUHList(); } catch (...) {
    RethrowLogged("OzmElement::OnFinalize");
}

bool OzmElement::OnIsLinkToAttrUseDirectly() const { return false; }

// ---- Alias ----

OzmElementAliasPtr OzmElement::GetElementAlias() const { return m_zAliasRUH.GetPair(); }

OzmElementAliasPtr OzmElement::PrepareElementAlias() try {
    const OzmElementOwnerScopePtr pzScope = GetElementOwnerScope();
    OZN_ASSERT(!pzScope.IsNull());
    OzmElementAliasPtr pzAlias = GetElementAlias();
    if (!pzAlias) {
        // The index may stem from another scope, or from before a renumbering.
        const bool bKeepIndex = m_nAssignedAliasIndex != 0 && !pzScope->LookupElementAliasById(m_nAssignedAliasIndex);
        pzAlias = pzScope->CreateElementAliasWithSpecifiedIndex(bKeepIndex ? m_nAssignedAliasIndex : 0, this);
    }
    if (const OzmElementOwnerPtr pzOwner = pzAlias->GetElementOwner(); pzOwner && pzOwner->GetElementOwner()) {
        pzOwner->PrepareElementAlias();
    }
    return pzAlias;
} catch (...) {
    RethrowLogged("OzmElement::PrepareElementAlias");
}

std::uint64_t OzmElement::PrepareAliasIndex() try { return PrepareElementAlias()->GetIndex(); } catch (...) {
    RethrowLogged("OzmElement::PrepareAliasIndex");
}

void OzmElement::ClearElementAlias() {
    m_zAliasRUH.Set(nullptr);
    SetAssignedAliasIndex(0);
}

void OzmElement::ClearRelationsInElementOwner() try {
    const OzmElementOwnerPtr pzOwner = GetElementOwner();
    OZN_ASSERT(!pzOwner.IsNull());
    if (const OzmElementAliasPtr pzAlias = pzOwner->LookupElementAliasFor(this)) pzAlias->DeleteElement();
    SetAssignedAliasIndex(0);
} catch (...) {
    RethrowLogged("OzmElement::ClearRelationsInElementOwner");
}

void OzmElement::SetAssignedAliasIndex(std::uint64_t nIndex) {
    PreChange();
    m_nAssignedAliasIndex = nIndex;
}

// ---- Archives and undo ----

void OzmElement::SerializeContents(OzmArchive& ar) try {
    OzmPropertyContainer::Serialize(ar);
    const bool bWithId = ar.IsUndoing() || ar.SchemaMajor(&classOzmElement) >= kFirstSchemaWithId;
    if (ar.IsStoring()) {
        ar << static_cast<std::int64_t>(m_nAssignedAliasIndex);
        if (bWithId) ar << m_iId;
    } else {
        m_nAssignedAliasIndex = static_cast<std::uint64_t>(ar.ReadValue<std::int64_t>());
        if (bWithId) ar >> m_iId;
    }
} catch (...) {
    RethrowLogged("OzmElement::SerializeContents");
}

void OzmElement::SerializeRelations(OzmArchive& ar) try { ar.Delay(m_zAliasRUH); } catch (...) {
    RethrowLogged("OzmElement::SerializeRelations");
}

void OzmElement::SerializeGenericRelations(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        if (!ar.IsSerializeContentsPhase()) ar << HasGenericRUHList();
        if (m_pzGenericRUHList) m_pzGenericRUHList->Serialize(ar);
    } else if (ar.IsUndoing() || !ar.IsSerializeContentsPhase()) {
        // The byte says whether a list follows: any other value means that we no longer read what was written.
        const auto nHasList = ar.ReadValue<std::uint8_t>();
        if (nHasList > 1) ar.Fail();
        if (nHasList == 1) OzmGenericRUHListSpares::PrepareList(*this, ar.GetGenericRelationSpares())->Serialize(ar);
    }
} catch (...) {
    RethrowLogged("OzmElement::SerializeGenericRelations");
}

// A document may hold relations that the plug-in would not let a caller make. It can judge them only now, when the
// owners are linked too. Undo restores what was there.
void OzmElement::OnPostSerialize(const OzmArchive& ar) try {
    if (!ar.IsUndoing() && m_pzGenericRUHList) {
        std::vector<std::tuple<OzmElementPtr, OzmElementPtr, std::int32_t>> zRefused;
        for (auto it = GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
            const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
            OzmElementPtr pzMaster = zRelation.GetMasterElement();
            OzmElementPtr pzSlave = zRelation.GetSlaveElement();
            if (!pzMaster->GetObjectPlugin()->OnCanLinkToGenericRUHList(pzMaster, pzSlave)) {
                zRefused.emplace_back(std::move(pzMaster), std::move(pzSlave), it.GetCurrentMeaningCode());
            }
        }
        for (const auto& [pzMaster, pzSlave, iCode] : zRefused) pzMaster->RemoveGruhPair(pzSlave, iCode);
    }
    NotifyAttachToUbrBackNet();
} catch (...) {
    RethrowLogged("OzmElement::OnPostSerialize");
}

void OzmElement::OnPreDeleteThisWithoutThrowEvent() try {
    OzmObject::OnPreDeleteThisWithoutThrowEvent();
    NotifyDetachFromUbrBackNet();
} catch (...) {
    RethrowLogged("OzmElement::OnPreDeleteThisWithoutThrowEvent");
}

}  // namespace ozn
