#include "ozn/model/element/OzmElementOwnerScope.h"

#include <limits>
#include <unordered_map>
#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_model/object/OzmPrivateFuncs.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {
namespace {

constexpr std::uint32_t kFirstSchemaWithExtraElements = 2;
constexpr std::uint32_t kFirstSchemaWithAttributeIds = 5;

/// The counter cannot move past this index, so no alias is given it.
constexpr std::uint64_t kNoAliasIndexLeft = std::numeric_limits<std::uint64_t>::max();

/// Up to this many aliases, a walk is cheaper than a table.
constexpr std::uint64_t kMaxAliasesWalked = 16;

bool st_HasLayout(const OzmArchive& ar, std::uint32_t nFirstSchema) {
    return ar.IsUndoing() || ar.SchemaMajor(&classOzmElementOwnerScope) >= nFirstSchema;
}

template <class Ring>
void st_TransformElementPropertiesInList(const Ring& zRing, double dZeroTol, const double* adMatrix) try {
    for (const auto& pzElement : zRing) pzElement->TransformProperties(dZeroTol, adMatrix);
} catch (...) {
    RethrowLogged("st_TransformElementPropertiesInList");
}

}  // namespace

struct OzmElementOwnerScope::AliasTable {
    std::unordered_map<std::uint64_t, OzmSmartPtr<OzmElementAlias, 0>> zByIndex;
    /// The length of the list that it was made for. This exposes a table made between a change's notice and the change.
    std::uint64_t nListed = 0;

    void Add(const OzmElementAliasPtr& pzAlias) {
        zByIndex.emplace(pzAlias->GetIndex(), pzAlias);
        ++nListed;
    }
};

OzmElementOwnerScope::OzmElementOwnerScope()
    : m_zAttributesRUH(this), m_zAliasesRUH(this), m_zImportedElementsRUH(this), m_zExtraElementsRUH(this) {}

OzmElementOwnerScope::~OzmElementOwnerScope() = default;

// ---- Attributes, references and extra elements ----

void OzmElementOwnerScope::AddAttribute(const OzmAttributePtr& pzAttribute) {
    OZN_ASSERT(!pzAttribute.IsNull());
    OzaNextId(m_iLastAttributeId);  // Refuses before the attribute is listed when no id is left.
    m_zAttributesRUH.Insert(nullptr, &pzAttribute->m_zOwnerScopeRUH);
    NumberAttribute(*pzAttribute);
}

void OzmElementOwnerScope::ReleaseAttribute(const OzmAttributePtr& pzAttribute) {
    OZN_ASSERT(pzAttribute->m_zOwnerScopeRUH.GetPairRUH() == &m_zAttributesRUH);
    pzAttribute->m_zOwnerScopeRUH.Detach(true);
}

void OzmElementOwnerScope::InsertAttribute(const OzmAttributePtr& pzPosAttribute,
                                           const OzmAttributePtr& pzInsertedAttribute) try {
    OZN_ASSERT(!pzInsertedAttribute.IsNull());
    OzaNextId(m_iLastAttributeId);  // Refuses before the attribute is listed when no id is left.
    m_zAttributesRUH.Insert(pzPosAttribute ? &pzPosAttribute->m_zOwnerScopeRUH : nullptr,
                            &pzInsertedAttribute->m_zOwnerScopeRUH);
    NumberAttribute(*pzInsertedAttribute);
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::InsertAttribute");
}

void OzmElementOwnerScope::SetAttributeIdForSerialize() {
    for (const OzmAttributePtr& pzAttribute : m_zAttributesRUH) {
        if (pzAttribute->GetId() < 0) NumberAttribute(*pzAttribute);
    }
}

void OzmElementOwnerScope::NumberAttribute(OzmAttribute& zAttribute) {
    const std::int32_t iId = OzaNextId(m_iLastAttributeId);
    zAttribute.PreChange();
    PreChange();
    zAttribute.SetId(m_iLastAttributeId = iId);
}

void OzmElementOwnerScope::AddImportedElement(const OzmImportedElementBasePtr& pzElement) try {
    OZN_ASSERT(!pzElement.IsNull());
    m_zImportedElementsRUH.Insert(nullptr, &pzElement->m_zOwnerScopeRUH);
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::AddImportedElement");
}

void OzmElementOwnerScope::AddExtraElement(const OzmExtraElementPtr& pzElement) try {
    OZN_ASSERT(!pzElement.IsNull());
    m_zExtraElementsRUH.Insert(nullptr, &pzElement->m_zOwnerScopeRUH);
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::AddExtraElement");
}

// ---- Aliases ----

void OzmElementOwnerScope::AliasObserver::OnPreChange(OzmElementOwnerScope* pScope) {
    pScope->ForgetAliasTable();
    pScope->PreChange();
}

void OzmElementOwnerScope::ForgetAliasTable() const { m_pzAliasTable.reset(); }

std::uint64_t OzmElementOwnerScope::MakeNewAliasIndex() try {
    // Past the last index the counter would start again below indices in use.
    OZN_REQUIRE(m_nNextAliasIndex != 0 && m_nNextAliasIndex != kNoAliasIndexLeft, "no alias index is left");
    PreChange();
    return m_nNextAliasIndex++;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::MakeNewAliasIndex");
}

OzmElementAliasPtr OzmElementOwnerScope::LookupElementAliasById(std::uint64_t nIndex) const try {
    if (m_zAliasesRUH.GetCount() <= kMaxAliasesWalked) {
        for (OzmElementAliasPtr pzAlias : m_zAliasesRUH) {
            if (pzAlias->GetIndex() == nIndex) return pzAlias;
        }
        return nullptr;
    }
    if (!m_pzAliasTable || m_pzAliasTable->nListed != m_zAliasesRUH.GetCount()) {
        m_pzAliasTable = std::make_unique<AliasTable>();
        for (const OzmElementAliasPtr& pzAlias : m_zAliasesRUH) m_pzAliasTable->Add(pzAlias);
    }
    const auto it = m_pzAliasTable->zByIndex.find(nIndex);
    return it == m_pzAliasTable->zByIndex.end() ? nullptr : OzmElementAliasPtr(it->second);
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::LookupElementAliasById");
}

OzmElementAliasPtr OzmElementOwnerScope::CreateElementAlias(const OzmElementPtr& pzElement) {
    return CreateElementAliasWithSpecifiedIndex(0, pzElement);
}

OzmElementAliasPtr OzmElementOwnerScope::CreateElementAliasWithSpecifiedIndex(std::uint64_t nIndex,
                                                                              const OzmElementPtr& pzElement) try {
    OZN_ASSERT(!pzElement.IsNull());
    if (nIndex != 0) {
        OZN_REQUIRE(nIndex != kNoAliasIndexLeft, "no alias index is left");
        const OzmElementAliasPtr pzOldAlias = LookupElementAliasById(nIndex);
        OZN_ASSERT(pzOldAlias.IsNull());
    }
    // What can run out of memory comes before the first change: the alias itself and the records of the scope, the
    // element and the alias that the element leaves. A caller that has made its own records first can then count on
    // the creation being whole.
    const auto pzAlias = OzaCreateObject<OzmElementAlias>(GetObjectFamily());
    PreChange();
    pzElement->PreChange();
    if (OzmObject* pFormerAlias = pzElement->m_zAliasRUH.GetRawPair()) pFormerAlias->PreChange();
    InstallElementAlias(pzAlias, nIndex, pzElement);
    return pzAlias;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::CreateElementAliasWithSpecifiedIndex");
}

void OzmElementOwnerScope::InstallElementAlias(const OzmElementAliasPtr& pzAlias, std::uint64_t nIndex,
                                               const OzmElementPtr& pzElement) {
    // The three that change are told of first; a listener cannot stop the alias once it is partly in.
    if (IsHeardByCallersListener(*this)) {
        PreChange();
        pzAlias->PreChange();
        pzElement->PreChange();
    }
    const OzmEditUnderWay zUnderWay(*this);
    if (nIndex == 0) {
        nIndex = MakeNewAliasIndex();
    } else if (m_nNextAliasIndex <= nIndex) {
        PreChange();
        m_nNextAliasIndex = nIndex + 1;
    }

    // The table is carried past the insertion, or each lookup between two creations would make it anew.
    std::unique_ptr<AliasTable> pzTable = std::move(m_pzAliasTable);
    m_zAliasesRUH.Insert(nullptr, &pzAlias->m_zOwnerScopeRUH);
    pzAlias->SetIndex(nIndex);
    try {
        if (pzTable) pzTable->Add(pzAlias);
    } catch (...) {
        pzTable.reset();  // only a shortcut for lookups; the next long lookup makes it again
    }
    m_pzAliasTable = std::move(pzTable);

    pzAlias->RegisterElement(&pzElement->m_zAliasRUH);
    pzElement->SetAssignedAliasIndex(nIndex);
}

// ---- The contents as a whole ----

void OzmElementOwnerScope::TransformElementOwnerScope(double dZeroTol, const double* adMatrix) try {
    st_TransformElementPropertiesInList(m_zAttributesRUH, dZeroTol, adMatrix);
    OzmModelSession* pzSession = GetModelSessionRawPointer();
    if (const OzmElementOwnerPtr pzOwner = GetOwnerElement(); pzOwner && pzSession) {
        auto zEvent = OzmNoxElementOwnerEvent::PostTransformAllAttribute(pzOwner, dZeroTol, adMatrix);
        FireShielded<OzmNoxElementOwnerEvent>(*pzSession->GetElementOwnerEventDispatcherForNoxInternalUse(), zEvent,
                                              "OzmElementOwnerScope::TransformElementOwnerScope");
    }
    st_TransformElementPropertiesInList(m_zImportedElementsRUH, dZeroTol, adMatrix);
    for (const OzmExtraElementPtr& pzElement : m_zExtraElementsRUH) pzElement->OnTransform(dZeroTol, adMatrix);
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::TransformElementOwnerScope");
}

void OzmElementOwnerScope::DeleteElement() {
    const OzmElementOwnerScopePtr pzSelf(this);
    OnDeleteElement();
}

void OzmElementOwnerScope::OnDeleteElement() try {
    m_zAttributesRUH.DeleteAllElement();
    m_zAliasesRUH.DeleteAllElement();
    m_zImportedElementsRUH.DeleteAllElement();
    PreChange();
    m_nNextAliasIndex = 1;
    m_iLastAttributeId = 0;
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::OnDeleteElement");
}

// ---- Archives ----

void OzmElementOwnerScope::SerializeContents(OzmArchive& ar) try {
    const bool bWithAttributeId = st_HasLayout(ar, kFirstSchemaWithAttributeIds);
    if (ar.IsStoring()) {
        ar << static_cast<std::int64_t>(m_nNextAliasIndex);
        if (bWithAttributeId) ar << m_iLastAttributeId;
    } else {
        m_nNextAliasIndex = static_cast<std::uint64_t>(ar.ReadValue<std::int64_t>());
        if (bWithAttributeId) ar >> m_iLastAttributeId;
        // The counter only grows from 0: a negative one would number attributes as not yet numbered.
        if (m_iLastAttributeId < 0) ar.Fail();
    }
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::SerializeContents");
}

void OzmElementOwnerScope::SerializeRelations(OzmArchive& ar) try {
    ar.Delay(m_zAliasesRUH);
    ar.Delay(m_zImportedElementsRUH);
    ar.Delay(m_zAttributesRUH);
    if (IsSerializeExtraElementRelationInElementOwnerScope()) SerializeExtraElementRelation(ar);
} catch (...) {
    RethrowLogged("OzmElementOwnerScope::SerializeRelations");
}

bool OzmElementOwnerScope::IsSerializeExtraElementRelationInElementOwnerScope() const { return true; }

void OzmElementOwnerScope::SerializeExtraElementRelation(OzmArchive& ar) {
    if (st_HasLayout(ar, kFirstSchemaWithExtraElements)) ar.Delay(m_zExtraElementsRUH);
}

}  // namespace ozn
