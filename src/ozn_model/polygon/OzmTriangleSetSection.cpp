#include "ozn/model/polygon/OzmTriangleSetSection.h"

#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"

namespace ozn {

OzmTriangleSetSection::OzmTriangleSetSection() = default;

OzmTriangleSetSection::~OzmTriangleSetSection() = default;

OzmElementOwnerScopePtr OzmTriangleSetSection::GetElementOwnerScope() const { return nullptr; }

void OzmTriangleSetSection::OnDeleteElement() try { OzmElement::OnDeleteElement(); } catch (...) {
    RethrowLogged("OzmTriangleSetSection::OnDeleteElement");
}

void OzmTriangleSetSection::SetTriangleSet(OzmTriangleSet* pzSet) {
    m_pzOwnerSet = pzSet;
    m_pzOwnerVolume = pzSet ? pzSet->m_pzOwnerVolume : nullptr;
}

OzmPolygonVolume* OzmTriangleSetSection::FindHoldingVolume() const {
    OzmPolygonVolume* pzVolume = m_pzOwnerSet ? m_pzOwnerSet->m_pzOwnerVolume : nullptr;
    if (!pzVolume || pzVolume->FindTriangleSet() != m_pzOwnerSet) return nullptr;
    return m_pzOwnerSet->IsSectionElement(*this) ? pzVolume : nullptr;
}

bool OzmTriangleSetSection::ConbineSection(std::uint32_t iSection, OzmTriangleSet* pzSet, bool bGiveToMesh,
                                           bool bElementOwns) try {
    if (!pzSet || !bElementOwns) return Refuse();
    if (m_iSection < 0) m_iSection = static_cast<std::int32_t>(iSection);
    if (std::cmp_not_equal(m_iSection, iSection) || (bGiveToMesh && !m_pzSection)) return Refuse();

    OzmTgSection* pzSection = bGiveToMesh ? m_pzSection.get() : nullptr;
    const std::uint64_t nId = PrepareObjectHeader()->GetID();
    if (!OzmTgMeshAccess::Layers(*pzSet).ConbineSection(m_iSection, &pzSection, nId, bGiveToMesh, true)) return false;
    // Only now: the section held so far may be the one that the mesh is using.
    if (!bGiveToMesh) m_pzSection.reset(pzSection);
    return true;
} catch (...) {
    RethrowLogged("OzmTriangleSetSection::ConbineSection");
}

bool OzmTriangleSetSection::UnConbineSection(OzmTriangleSet* pzSet) try {
    if (m_iSection < 0 || !m_pzSection || !pzSet || pzSet != m_pzOwnerSet) return false;
    delete OzmTgMeshAccess::Layers(*pzSet).UnConbineSection(m_iSection);
    return true;
} catch (...) {
    RethrowLogged("OzmTriangleSetSection::UnConbineSection");
}

void OzmTriangleSetSection::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    if (!m_pzSection) {
        m_pzSection = std::make_unique<OzmTgSection>();
        m_iSection = -1;
    }
    if (ar.IsStoring()) {
        if (ar.IsUndoing()) ar << static_cast<std::int32_t>(m_nOutOfCoreKey);
        ar << m_iSection;
        if (ar.IsUndoing()) ar << std::pair<const OzmTgSection*, std::uint32_t>(m_pzSection.get(), m_nOutOfCoreKey);
    } else {
        m_nOutOfCoreKey = ar.IsUndoing() ? static_cast<std::uint32_t>(ar.ReadValue<std::int32_t>()) : 0;
        ar >> m_iSection;
        if (ar.IsUndoing()) ar >> std::pair(m_pzSection.get(), m_nOutOfCoreKey);
    }
} catch (...) {
    RethrowLogged("OzmTriangleSetSection::SerializeContents");
}

void OzmTriangleSetSection::SerializeRelations(OzmArchive& ar) try { OzmElement::SerializeRelations(ar); } catch (...) {
    RethrowLogged("OzmTriangleSetSection::SerializeRelations");
}

void OzmTriangleSetSection::SerializeSmartPtrs(OzmArchive& ar) try {
    OzmElement::SerializeSmartPtrs(ar);
    if (ar.IsStoring()) {
        ar << OzmPolygonVolumePtr(m_pzOwnerVolume);
    } else {
        GiveSectionTo(ar.ReadValue<OzmPolygonVolumePtr>().Get(), ar);
    }
} catch (...) {
    RethrowLogged("OzmTriangleSetSection::SerializeSmartPtrs");
}

void OzmTriangleSetSection::OnPostSerializeRelations(OzmArchive& ar) {
    if (ar.IsLoading()) GiveSectionTo(m_pzOwnerVolume, ar);
}

void OzmTriangleSetSection::GiveSectionTo(OzmPolygonVolume* pzVolume, const OzmArchive& ar) {
    OzmTriangleSet* pzSet = pzVolume ? pzVolume->FindTriangleSet() : nullptr;
    if (pzSet && pzSet->IsSectionElement(*this)) {
        pzSet->BindSectionElement(*this, static_cast<std::uint64_t>(m_iSection), true);
    } else if (!ar.IsUndoing()) {
        // Undo also restores elements that no set lists, or whose volume has yet to read its list and bind them.
        CallAssertHook();
    }
}

}  // namespace ozn
