/*
 * Gives an element a number under which its owner's scope can find it, and holds the references
 * that point at it. An alias has three relations: to the scope that lists it, to the one element
 * it stands for, and to its references. GetAliasPath turns the number into a path from the root
 * owner. After ForwardTo the alias stands for no element and keeps the indices of other aliases in
 * its scope, which GetForwardingAlias looks up again on demand.
 */
#include "ozn/model/element/OzmElementAlias.h"

#include <string>
#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/reference/OzmImportedElementBase.h"

namespace ozn {

OzmElementAlias::OzmElementAlias() : m_zOwnerScopeRUH(this), m_zElementRUH(this), m_zReferencesRUH(this) {}

OzmElementAlias::~OzmElementAlias() = default;

void OzmElementAlias::SetIndex(std::uint64_t nIndex) {
    PreChange();
    m_nIndex = nIndex;
    // The scope's lookup table is keyed by index, so a table made under the old number would no
    // longer find this alias. An alias not yet in a scope has no table to drop.
    if (const OzmElementOwnerScope* pzScope = m_zOwnerScopeRUH.GetRawPair()) pzScope->ForgetAliasTable();
}

OzmElementOwnerScopePtr OzmElementAlias::GetBelongingScope() const { return m_zOwnerScopeRUH.GetPair(); }

OzmElementOwnerPtr OzmElementAlias::GetElementOwner() const try {
    const OzmElementOwnerScope* pzScope = m_zOwnerScopeRUH.GetRawPair();
    return pzScope ? pzScope->GetOwnerElement() : nullptr;
} catch (...) {
    RethrowLogged("OzmElementAlias::GetElementOwner");
}

void OzmElementAlias::DeleteElement() try {
    // The references go first, while the alias still has its element and its scope; leaving the
    // scope comes last.
    m_zReferencesRUH.DeleteAllElement();
    RegisterElement(nullptr);
    m_zOwnerScopeRUH.Detach(true);
} catch (...) {
    RethrowLogged("OzmElementAlias::DeleteElement");
}

OzmAliasPath OzmElementAlias::GetAliasPath() const try {
    OZN_REQUIRE(m_zOwnerScopeRUH.IsPairSet(), "!pzScope.IsNull()");
    OzmElementOwnerPtr pzOwner = GetElementOwner();
    OZN_ASSERT(!pzOwner.IsNull());
    std::string strIndexPath = std::to_string(m_nIndex);
    // The root adds no number of its own; it is returned beside the string. Alias 7 in an owner
    // with index 3, which lies directly in the root, gives "3/7"; alias 7 directly in the root
    // gives "7".
    while (OzmElementOwnerPtr pzAbove = pzOwner->GetElementOwner()) {
        strIndexPath = std::to_string(pzOwner->PrepareAliasIndex()) + '/' + strIndexPath;
        pzOwner = std::move(pzAbove);
    }
    return {pzOwner, std::move(strIndexPath)};
} catch (...) {
    RethrowLogged("OzmElementAlias::GetAliasPath");
}

// ---- The element and the references ----

OzmElementPtr OzmElementAlias::GetRegisteredElement() const { return m_zElementRUH.GetPair(); }

void OzmElementAlias::Resolve(std::vector<OzmElementPtr>* pzElements) const try {
    OZN_REQUIRE(pzElements, "pzElements != NULL");
    // Appends at most one element and leaves what the vector already holds. An alias that has been
    // forwarded adds nothing, since ForwardTo released its element.
    if (m_zElementRUH.IsPairSet()) pzElements->push_back(GetRegisteredElement());
} catch (...) {
    RethrowLogged("OzmElementAlias::Resolve");
}

void OzmElementAlias::RegisterElement(OzmElement::AliasRUH* pzElementRUH) { m_zElementRUH.Set(pzElementRUH); }

void OzmElementAlias::AddReferringElement(const OzmImportedElementBasePtr& pzImportedElementBase) try {
    OZN_ASSERT(!pzImportedElementBase.IsNull());
    m_zReferencesRUH.Insert(nullptr, &pzImportedElementBase->m_zReferredAliasRUH);
} catch (...) {
    RethrowLogged("OzmElementAlias::AddReferringElement");
}

void OzmElementAlias::ReplaceAliasOfElementReference(const OzmElementAliasPtr& pzOldAlias,
                                                     const OzmElementAliasPtr& pzNewAlias) try {
    OZN_ASSERT(!pzOldAlias.IsNull());
    // ReplaceAlias may take a reference out of the old alias's list, so the loop walks a copy of
    // it.
    for (const auto& pzReference : pzOldAlias->m_zReferencesRUH.Snapshot()) pzReference->ReplaceAlias(pzNewAlias);
} catch (...) {
    RethrowLogged("OzmElementAlias::ReplaceAliasOfElementReference");
}

// ---- Forwarding ----

void OzmElementAlias::ForwardTo(const std::vector<OzmElementAliasPtr>& zAliases) try {
    // The indices are gathered in a local list, so a null alias or one from another scope is
    // refused before this alias has changed.
    std::vector<std::uint64_t> zIndices;
    for (const OzmElementAliasPtr& pzAlias : zAliases) {
        OZN_ASSERT(!pzAlias.IsNull());
        // Bare indices are all that is kept, and GetForwardingAlias looks them up in this alias's
        // own scope, where an index from another scope could mean a different alias.
        OZN_REQUIRE(GetBelongingScope() == pzAlias->GetBelongingScope(),
                    "GetBelongingScope() == (*it)->GetBelongingScope()");
        zIndices.push_back(pzAlias->GetIndex());
    }
    RegisterElement(nullptr);
    PreChange();
    m_zForwardingIndices = std::move(zIndices);
} catch (...) {
    RethrowLogged("OzmElementAlias::ForwardTo");
}

std::vector<OzmElementAliasPtr> OzmElementAlias::GetForwardingAlias() const try {
    const OzmElementOwnerScopePtr pzScope = GetBelongingScope();
    OZN_ASSERT(!pzScope.IsNull());
    std::vector<OzmElementAliasPtr> zAliases;
    for (const std::uint64_t nIndex : m_zForwardingIndices) {
        // An index without an alias is logged and passed over, so the result can be shorter than
        // the stored list: 4, 9 and 12 give two aliases when 9 is gone.
        if (OzmElementAliasPtr pzAlias = pzScope->LookupElementAliasById(nIndex)) {
            zAliases.push_back(std::move(pzAlias));
        } else {
            OzuErrorLog::ErrorClear("OzmElementAlias::GetForwardingAlias", static_cast<std::int32_t>(nIndex),
                                    "an alias is not found.");
        }
    }
    return zAliases;
} catch (...) {
    RethrowLogged("OzmElementAlias::GetForwardingAlias");
}

// ---- Archives ----

void OzmElementAlias::SerializeContents(OzmArchive& ar) try {
    // Alias 7 that forwards to 4 and 9 is stored as 7, 2, 4, 9: its index, the count, then the
    // indices. Loading must read in the same order and widths.
    if (ar.IsStoring()) {
        ar << static_cast<std::int64_t>(m_nIndex) << static_cast<std::int32_t>(m_zForwardingIndices.size());
        for (const std::uint64_t nIndex : m_zForwardingIndices) ar << static_cast<std::int64_t>(nIndex);
    } else {
        const auto readIndex = [&ar](std::uint64_t& nIndex) {
            nIndex = static_cast<std::uint64_t>(ar.ReadValue<std::int64_t>());
        };
        readIndex(m_nIndex);
        ar.ReadRun(m_zForwardingIndices, ar.ReadCount<std::int32_t>(), readIndex);
    }
} catch (...) {
    RethrowLogged("OzmElementAlias::SerializeContents");
}

void OzmElementAlias::SerializeRelations(OzmArchive& ar) try {
    ar.Delay(m_zOwnerScopeRUH);
    ar.Delay(m_zElementRUH);
    // In a document, each reference finds its alias again by its path.
    if (ar.IsUndoing()) ar.Delay(m_zReferencesRUH);
} catch (...) {
    RethrowLogged("OzmElementAlias::SerializeRelations");
}

}  // namespace ozn
