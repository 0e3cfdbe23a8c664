/*
 * Writes and reads a volume in two stages, for documents as well as for undo. The contents carry
 * the type of the set, the set itself and the unloaded index; the relations carry the faces and,
 * delayed, the references to a triangle set's section elements. After a load,
 * OnPostSerializeRelations binds those elements to the mesh. Between the two stages a loaded
 * triangle set already knows its volume but has no elements yet. Reading has to take the same
 * branches on undo and schema as writing did, or it loses its place in the archive.
 */
#include <utility>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/model/polygon/OzmMeshNPolygonSet.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/polygon/OzmTriangleSetSection.h"
#include "ozn/model/representation/OzmRUHObserverForBackNet.h"

namespace ozn {
namespace {

constexpr std::uint32_t kFirstSchemaWithTriangleSets = 5;

// Undo uses the current form whatever the schema, so it can bring back each kind of set. Otherwise
// major 4 takes the older form and major 5 the current one.
bool st_IsOlderForm(const OzmArchive& ar) {
    return !ar.IsUndoing() && ar.SchemaMajor(&classOzmPolygonVolume) < kFirstSchemaWithTriangleSets;
}

}  // namespace

void OzmPolygonVolume::SerializeContents(OzmArchive& ar) try {
    if (st_IsOlderForm(ar)) return SerializeContents_OznLibVersion1(ar);
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        // Outside undo a MESHN_TYPE set is written as a default set and comes back as one. Undo
        // keeps its class and its tables.
        StorePolygonSet(ar, m_ePolygonSetType == MESHN_TYPE && !ar.IsUndoing() ? DEFAULT_TYPE : m_ePolygonSetType);
        ar << m_iUnloadedVolumeActualIndex;
    } else {
        const PolygonSetType eType{ar.ReadValue<std::int32_t>()};
        OZN_REQUIRE(!m_pzPolygonSet, "m_pzPolygonSet.Get() == NULL");
        LoadPolygonSet(ar, eType);
        ar >> m_iUnloadedVolumeActualIndex;
    }
} catch (...) {
    RethrowLogged("OzmPolygonVolume::SerializeContents");
}

void OzmPolygonVolume::SerializeContents_OznLibVersion1(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        // The older form knows just two cases, no set or a default set, so a triangle set is
        // written as a default set too.
        StorePolygonSet(ar, m_pzPolygonSet ? DEFAULT_TYPE : NULL_TYPE);
        ar << m_iUnloadedVolumeActualIndex;
    } else {
        const PolygonSetType eType{ar.ReadValue<std::int32_t>()};
        // The older form drops a set that is already there, where the current form requires that
        // there is none.
        DeletePolygonSetImplForSerialize();
        if (eType == DEFAULT_TYPE) LoadPolygonSet(ar, eType);
        ar >> m_iUnloadedVolumeActualIndex;
    }
} catch (...) {
    RethrowLogged("OzmPolygonVolume::SerializeContents_OznLibVersion1");
}

/// Any set can be stored as a default set.
void OzmPolygonVolume::StorePolygonSet(OzmArchive& ar, PolygonSetType eStoredType) const {
    // The stored type must fit the set: the default branch dereferences the pointer, and the
    // MESHN_TYPE branch casts without a check. For NULL_TYPE nothing follows the type.
    ar << static_cast<std::int32_t>(eStoredType);
    if (eStoredType == DEFAULT_TYPE) {
        ar << *m_pzPolygonSet;
    } else if (eStoredType == MESHN_TYPE) {
        static_cast<const OzmMeshNPolygonSet&>(*m_pzPolygonSet).StoreTables(ar);
    } else if (eStoredType == TRIANGLE_TYPE) {
        // Undo leaves the sections to their elements, which a mesh has only once it is built.
        const OzmTriangleSet* pzSet = FindTriangleSet();
        // Outside undo the sections are written with the mesh in every case. Under undo a mesh
        // with all its elements writes false, and one still short of elements writes true and
        // carries its sections itself. The flag precedes the mesh because the reader needs it to
        // choose the matching form.
        const bool bWithSections = !ar.IsUndoing() || !pzSet->HasAllSectionElements();
        if (ar.IsUndoing()) ar << bWithSections;
        ar << std::pair(pzSet, bWithSections);
    }
}

/// A type that comes without a set leaves the volume without one.
void OzmPolygonVolume::LoadPolygonSet(OzmArchive& ar, PolygonSetType eStoredType) {
    if (eStoredType == DEFAULT_TYPE) {
        // Each branch reads into a local owner and moves it into the volume afterwards, so a throw
        // halfway leaves no partly read set behind.
        auto pzSet = std::make_unique<OzmDefaultPolygonSet>();
        ar >> *pzSet;
        m_pzPolygonSet = std::move(pzSet);
    } else if (eStoredType == MESHN_TYPE && ar.IsUndoing()) {
        auto pzSet = std::make_unique<OzmMeshNPolygonSet>();
        pzSet->LoadTables(ar);
        m_pzPolygonSet = std::move(pzSet);
    } else if (eStoredType == TRIANGLE_TYPE) {
        auto pzSet = std::make_unique<OzmTriangleSet>();
        const bool bWithSections = !ar.IsUndoing() || ar.ReadValue<bool>();
        ar >> std::pair(pzSet.get(), bWithSections);
        // A step taken back reads the list of elements and binds them where nothing may fail any more, so the room for
        // the list and the key that binding hands to each element are made here.
        if (ar.IsUndoing() && pzSet->IsInitialized()) {
            pzSet->m_zSectionElements.reserve(pzSet->GetSectionCount());
            pzSet->GetOutOfCoreManagerKey();
        }
        // The owner is set directly because OnAttachToVolume would also call OnCreate and make new
        // elements, while the stored ones are still to be read.
        pzSet->m_pzOwnerVolume = this;
        m_pzPolygonSet = std::move(pzSet);
    }
    if (m_pzPolygonSet) m_ePolygonSetType = eStoredType;
}

void OzmPolygonVolume::SerializeRelations(OzmArchive& ar) try {
    OzmCompRepChildElement::SerializeRelations(ar);
    ar.Delay(m_zFacesRUH);
    // The older form has no element list, since it stores no triangle sets.
    if (!st_IsOlderForm(ar)) ar.DelaySerializeObject(this, &PreSerialize, true, typeid(OzmPolygonVolume));
} catch (...) {
    RethrowLogged("OzmPolygonVolume::SerializeRelations");
}

void OzmPolygonVolume::PreSerialize(void* pVolume, OzmArchive& ar) {
    static_cast<OzmPolygonVolume*>(pVolume)->DoSerialize(ar);
}

void OzmPolygonVolume::DoSerialize(OzmArchive& ar) {
    // On loading, the set made from the contents decides whether a list is expected, so the
    // contents must have been read by now.
    OzmTriangleSet* pzSet = FindTriangleSet();
    if (!pzSet) return;
    if (ar.IsLoading()) return LoadSectionElements(ar, *pzSet);
    if (!ar.IsSerializeContentsPhase()) ar << static_cast<std::int64_t>(pzSet->m_zSectionElements.size());
    ar << pzSet->GetOwnerPolygonVolume();
    for (const OzmTriangleSetSectionPtr& pzElement : pzSet->m_zSectionElements) ar << pzElement;
}

void OzmPolygonVolume::LoadSectionElements(OzmArchive& ar, OzmTriangleSet& zSet) {
    // A negative count turns into a huge one, -1 into 18446744073709551615. Outside undo that
    // cannot match the section count below.
    const auto nSection = static_cast<std::uint64_t>(ar.ReadValue<std::int64_t>());
    const auto pzOwner = ar.ReadValue<OzmPolygonVolumePtr>();
    if (!ar.IsUndoing() && nSection != 0) {
        OZN_ASSERT(pzOwner == this);
        OZN_ASSERT(zSet.IsInitialized() && nSection == zSet.GetSectionCount());
    }
    // Into the room that was made while the contents were read.
    std::vector<OzmTriangleSetSectionPtr> zElements;
    // Swapping and clearing keep the reserved capacity, so under undo push_back need not allocate
    // while the count stays within the section count. If reading throws, the set is left with an
    // empty list.
    zElements.swap(zSet.m_zSectionElements);
    zElements.clear();
    while (zElements.size() < nSection) {
        auto pzSection = ar.ReadValue<OzmTriangleSetSectionPtr>();
        OZN_ASSERT(!pzSection.IsNull());
        // The position is the section id: the third element read, at index 2, must carry id 2,
        // because ValidateTgSection binds by position.
        OZN_ASSERT(pzSection->GetTgSectionID() == std::ssize(zElements));
        // Under undo it still belongs to the instance that this one replaces.
        OZN_ASSERT(ar.IsUndoing() || !pzSection->IsInSet());
        zElements.push_back(std::move(pzSection));
    }
    zSet.m_zSectionElements = std::move(zElements);
}

void OzmPolygonVolume::OnPostSerializeRelations(OzmArchive& ar) {
    OzmTriangleSet* pzSet = FindTriangleSet();
    if (!pzSet || !ar.IsLoading()) return;
    // Binding waits until the whole list is there. OnCreate then fills up from the end of the
    // list: 3 sections with no elements get 3 new ones, a full list gets none.
    pzSet->ValidateTgSection(ar.IsUndoing());
    // A document may list no elements at all.
    if (!ar.IsUndoing()) pzSet->OnCreate();
}

}  // namespace ozn
