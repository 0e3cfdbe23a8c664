/*
 * Links a polygon group, known by its index, to the volume that owns it, and archives the index
 * with the contents and the link with the relations.
 */
#include "ozn/model/polygon/OzmPolygonFace.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/representation/OzmRUHObserverForBackNet.h"

namespace ozn {

OzmPolygonFace::OzmPolygonFace() : m_zVolumeRUH(this) {}

OzmPolygonFace::~OzmPolygonFace() = default;

// PreChange() has to run while the old index is still in the field.
void OzmPolygonFace::SetPolygonGroupIndex(std::int64_t iPolygonGroup) {
    PreChange();
    m_iPolygonGroup = iPolygonGroup;
}

OzmPolygonVolumePtr OzmPolygonFace::GetVolume() const { return m_zVolumeRUH.GetPair(); }

// The scope is that of the volume; a face without a volume has none and yields null.
OzmElementOwnerScopePtr OzmPolygonFace::GetElementOwnerScope() const try {
    const OzmPolygonVolume* pzVolume = m_zVolumeRUH.GetRawPair();
    return pzVolume ? pzVolume->GetElementOwnerScope() : nullptr;
} catch (...) {
    RethrowLogged("OzmPolygonFace::GetElementOwnerScope");
}

// The link to the volume is cut before the base class does its part.
void OzmPolygonFace::OnDeleteElement() try {
    m_zVolumeRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmPolygonFace::OnDeleteElement");
}

void OzmPolygonFace::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    // One statement serves both directions, so the stored order cannot differ between them.
    ar.IsStoring() ? ar << m_iPolygonGroup : ar >> m_iPolygonGroup;
} catch (...) {
    RethrowLogged("OzmPolygonFace::SerializeContents");
}

void OzmPolygonFace::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zVolumeRUH);
} catch (...) {
    RethrowLogged("OzmPolygonFace::SerializeRelations");
}

}  // namespace ozn
