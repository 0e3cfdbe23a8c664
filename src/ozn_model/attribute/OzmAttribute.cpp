/*
 * Manages an attribute's type, its link to an owner scope and the holder of its lines, and moves
 * them to and from an archive. The holder is made on the first write, and until then reads go to
 * one shared empty object. The object plugin hears of the type after it is set, stored or loaded,
 * and during serialization this comes before the lines are handled.
 */
#include "ozn/model/attribute/OzmAttribute.h"

#include <algorithm>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn_model/attribute/OzmAttributeLines.h"

namespace ozn {

OzmAttribute::OzmAttribute() : m_zOwnerScopeRUH(this) {}

OzmAttribute::~OzmAttribute() = default;

const OzmAttribute::Lines& OzmAttribute::GetLines() const {
    // The empty object is never freed, so the reference stays valid even while other statics are
    // destroyed at exit.
    static const Lines& s_zNoLines = *new Lines;
    return m_pzLines ? *m_pzLines : s_zNoLines;
}

// Meant for writing, since it creates the holder. References into it end when LoadLines resets
// m_pzLines.
OzmAttribute::Lines& OzmAttribute::PrepareLines() {
    if (!m_pzLines) m_pzLines = std::make_unique<Lines>();
    return *m_pzLines;
}

void OzmAttribute::SetAttributeType(_tag_TQ_ATTR_TYPE eType) try {
    // Comes before the assignment so that undo can keep the old type.
    PreChange();
    m_eAttributeType = eType;
    GetObjectPlugin()->OnPostChangeAttributeType(this);
} catch (...) {
    RethrowLogged("OzmAttribute::SetAttributeType");
}

_tag_TQ_ELMTYP OzmAttribute::GetRyl2ElementType() { return TQ_ELMTYP_ATTRIBUTE; }

OzmElementOwnerScopePtr OzmAttribute::GetElementOwnerScope() const { return m_zOwnerScopeRUH.GetPair(); }

OzmAttributePtr OzmAttribute::GetPrevInOwner() const try { return m_zOwnerScopeRUH.GetPrevAsRing(); } catch (...) {
    RethrowLogged("OzmAttribute::GetPrevInOwner");
}

OzmAttributePtr OzmAttribute::GetNextInOwner() const try { return m_zOwnerScopeRUH.GetNextAsRing(); } catch (...) {
    RethrowLogged("OzmAttribute::GetNextInOwner");
}

void OzmAttribute::DetachFromElementOwner() try { m_zOwnerScopeRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmAttribute::DetachFromElementOwner");
}

void OzmAttribute::OnDeleteElement() try {
    // The attribute leaves its owner scope before the base class does its part of the deletion.
    m_zOwnerScopeRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmAttribute::OnDeleteElement");
}

// Both branches must keep the same order of base contents, type and lines, because the archive is
// read back in the order it was written.
void OzmAttribute::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_eAttributeType);
        GetObjectPlugin()->OnPostChangeAttributeType(this);
        StoreLines(ar);
    } else {
        m_eAttributeType = _tag_TQ_ATTR_TYPE{ar.ReadValue<std::int32_t>()};
        GetObjectPlugin()->OnPostChangeAttributeType(this);
        LoadLines(ar);
    }
} catch (...) {
    RethrowLogged("OzmAttribute::SerializeContents");
}

// Properties and the data length go into every archive, binary records only into an undo archive.
// With three lines and records at 0 and 2, the part from the length on reads 3, 0, record, 2,
// record, 3, where the last 3 ends the list.
void OzmAttribute::StoreLines(OzmArchive& ar) const {
    const Lines& zLines = GetLines();
    ar << static_cast<std::int32_t>(zLines.zProperties.size());
    for (const auto& [strName, strValue] : zLines.zProperties) ar << strName << strValue;
    ar << m_nDataLength;
    if (!ar.IsUndoing()) return;

    for (const auto& [i, zRecord] : zLines.zRecords) {
        // Records come in index order, so the first one beyond the data length ends the work.
        if (i >= m_nDataLength) break;
        ar << i;
        ar.Write(zRecord.data(), zRecord.size());
    }
    ar << m_nDataLength;  // No record has this index.
}

void OzmAttribute::LoadLines(OzmArchive& ar) {
    // The old state goes first, so an archive with no properties and no lines leaves the attribute
    // without a holder.
    m_pzLines.reset();
    m_nDataLength = 0;
    if (const std::uint64_t nProperties = ar.ReadCount<std::int32_t>()) {
        ar.ReadRun(PrepareLines().zProperties, nProperties, [&](Lines::Property& z) { ar >> z.strName >> z.strValue; });
    }
    if (const auto nLength = static_cast<std::int32_t>(ar.ReadCount<std::int32_t>())) {
        // Spare slots are not archived: an attribute with ten slots and three lines comes back
        // with three slots.
        PrepareLines().nAllocationLength = m_nDataLength = nLength;
    }
    if (!ar.IsUndoing()) return;

    // A record is stored as the setter would store it: in a slot the attribute has, and with its last byte zero.
    for (auto i = ar.ReadValue<std::int32_t>(); i < m_nDataLength; ar >> i) {
        Lines::Record zBytes;
        ar.ReadExactly(zBytes.data(), zBytes.size());
        OZN_ASSERT(0 <= i);
        OZN_REQUIRE(i < GetRyl2DataAllocationLength(), "i < GetRyl2DataAllocationLength()");
        Lines::Record& zRecord = PrepareLines().zRecords[i];
        std::copy_n(zBytes.begin(), OZM_LEN_EACH_RECORD_ALLOC - 1, zRecord.begin());
        zRecord.back() = '\0';
    }
}

void OzmAttribute::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zOwnerScopeRUH);
} catch (...) {
    RethrowLogged("OzmAttribute::SerializeRelations");
}

}  // namespace ozn
