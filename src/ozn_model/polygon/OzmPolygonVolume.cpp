/*
 * Keeps a volume's polygon set, which is of one of three classes, together with a type tag and a
 * list of faces that name polygon groups of the set by index. An exchange takes two steps: the old
 * set is taken out and, if it is a triangle set, detached from the volume; then InstallPolygonSet
 * puts in the new one and attaches it. The volume owns the set, so the pointers that getters and
 * initializers return are borrowed and end when another set takes its place. Getters meant for
 * editing send the change notices before they hand the set out.
 */
#include "ozn/model/polygon/OzmPolygonVolume.h"

#include <utility>

#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/model/polygon/OzmMeshNPolygonSet.h"
#include "ozn/model/polygon/OzmPolygonFace.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "ozn/model/representation/OzmRUHObserverForBackNet.h"
#include "ozn/model/session/OzmModelSession.h"

namespace ozn {

using PolygonSetPtr = std::unique_ptr<OzmPolygonSet>;

OzmPolygonVolume::OzmPolygonVolume() : m_zFacesRUH(this) {}

OzmPolygonVolume::~OzmPolygonVolume() {
    // An exception that left a destructor would end the program, so both handlers stop it here.
    // The set goes by the variant that sends no change notices of its own.
    try {
        RemoveAllFaces();
        DeletePolygonSetImplForSerialize();
    } catch (const OzuException&) {
        ClearCaught("OzmPolygonVolume::~OzmPolygonVolume", "unexpected OzmException");
    } catch (...) {
        ClearCaught("OzmPolygonVolume::~OzmPolygonVolume", "unexpected exception");
    }
}

void OzmPolygonVolume::OnDeleteElement() try {
    // The faces are deleted before the set whose groups they name. The base class comes last,
    // since DeletePolygonSet still sends change notices for this volume.
    m_zFacesRUH.DeleteAllElement();
    DeletePolygonSet();
    OzmCompRepChildElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmPolygonVolume::OnDeleteElement");
}

// Runs before the geometry is touched, and in DeletePolygonSetImpl once more after the set is
// gone.
void OzmPolygonVolume::AnnounceShapeChange() {
    PreChange();
    NotifyViewChanging();
}

void OzmPolygonVolume::SetUnloadedVolumeActualIndex(std::int32_t iIndex) {
    PreChange();
    m_iUnloadedVolumeActualIndex = iIndex;
}

// ---- Reaching the set ----

OzmTriangleSet* OzmPolygonVolume::FindTriangleSet() const {
    // Goes by the object and not by m_ePolygonSetType. The result is null both for a set of
    // another class and for no set, since dynamic_cast of a null pointer gives null.
    return dynamic_cast<OzmTriangleSet*>(m_pzPolygonSet.get());
}

// Lets a caller read the mesh without announcing a change, which GetTriangleSet does even when it
// returns null.
const OzmTriangleSet* OzmPolygonVolume::GetTriangleSetNotForEdit() const { return FindTriangleSet(); }

OzmDefaultPolygonSet* OzmPolygonVolume::GetDefaultPolygonSet() try {
    // The notices go out before the class is known, so a caller that gets null has announced a
    // change all the same. They cover this one call: an edit made later through a kept pointer is
    // not announced from here.
    AnnounceShapeChange();
    return dynamic_cast<OzmDefaultPolygonSet*>(m_pzPolygonSet.get());
} catch (...) {
    RethrowLogged("OzmPolygonVolume::GetDefaultPolygonSet");
}

OzmMeshNPolygonSet* OzmPolygonVolume::GetMeshNPolygonSet() try {
    AnnounceShapeChange();
    return dynamic_cast<OzmMeshNPolygonSet*>(m_pzPolygonSet.get());
} catch (...) {
    RethrowLogged("OzmPolygonVolume::GetMeshNPolygonSet");
}

OzmTriangleSet* OzmPolygonVolume::GetTriangleSet() try {
    AnnounceShapeChange();
    return FindTriangleSet();
} catch (...) {
    RethrowLogged("OzmPolygonVolume::GetTriangleSet");
}

// ---- Replacing the set ----

OzmDefaultPolygonSet* OzmPolygonVolume::InitializePolygonSetByDefaultPolygonSet(
    OzmPolygonSetNormalVectorMode eNormalVectorMode) try {
    // The raw pointer may be returned because ReplacePolygonSetAndFaces takes ownership and passes
    // it to the volume. If the exchange throws, the new set is freed on the way out.
    auto* pzSet = new OzmDefaultPolygonSet(eNormalVectorMode);
    ReplacePolygonSetAndFaces(DEFAULT_TYPE, pzSet);
    return pzSet;
} catch (...) {
    RethrowLogged("OzmPolygonVolume::InitializePolygonSetByDefaultPolygonSet");
}

OzmMeshNPolygonSet* OzmPolygonVolume::InitializePolygonSetByMeshNPolygonSet(
    OzmPolygonSetNormalVectorMode eNormalVectorMode) try {
    auto* pzSet = new OzmMeshNPolygonSet(eNormalVectorMode);
    ReplacePolygonSetAndFaces(MESHN_TYPE, pzSet);
    return pzSet;
} catch (...) {
    RethrowLogged("OzmPolygonVolume::InitializePolygonSetByMeshNPolygonSet");
}

OzmTriangleSet* OzmPolygonVolume::InitializePolygonSetByTriangleSet() try {
    auto* pzSet = new OzmTriangleSet;
    ReplacePolygonSetAndFaces(TRIANGLE_TYPE, pzSet);
    return pzSet;
} catch (...) {
    RethrowLogged("OzmPolygonVolume::InitializePolygonSetByTriangleSet");
}

void OzmPolygonVolume::ReplacePolygonSetByDefaultPolygonSet(OzmDefaultPolygonSet* pzSet) try {
    // The set already held must not reach the owning pointer below, or it would have two owners
    // and be deleted twice. The test for null keeps a null argument on the normal path, which
    // empties the volume.
    if (pzSet && pzSet == m_pzPolygonSet.get()) return AnnounceShapeChange();
    PolygonSetPtr pzOwned(pzSet);
    // DeletePolygonSetImpl leaves the faces alone, unlike DeletePolygonSet, which the other two
    // replacements end up in. A face keeps its group index even if the new set has no such group.
    if (m_pzPolygonSet) DeletePolygonSetImpl();
    InstallPolygonSet(DEFAULT_TYPE, std::move(pzOwned));
} catch (...) {
    RethrowLogged("OzmPolygonVolume::ReplacePolygonSetByDefaultPolygonSet");
}

void OzmPolygonVolume::ReplacePolygonSetByMeshNPolygonSet(OzmMeshNPolygonSet* pzSet) try {
    ReplacePolygonSetAndFaces(MESHN_TYPE, pzSet);
} catch (...) {
    RethrowLogged("OzmPolygonVolume::ReplacePolygonSetByMeshNPolygonSet");
}

void OzmPolygonVolume::ReplacePolygonSetByTriangleSet(OzmTriangleSet* pzSet) try {
    ReplacePolygonSetAndFaces(TRIANGLE_TYPE, pzSet);
} catch (...) {
    RethrowLogged("OzmPolygonVolume::ReplacePolygonSetByTriangleSet");
}

void OzmPolygonVolume::ReplacePolygonSetAndFaces(PolygonSetType eType, OzmPolygonSet* pzSet) {
    // Passing the held set again keeps the set but still drops the faces, as an exchange would.
    if (pzSet && pzSet == m_pzPolygonSet.get()) {
        AnnounceShapeChange();
        return RemoveAllFaces();
    }
    // Ownership is taken before the deletion, which can throw, so the new set is not leaked. The
    // caller must not delete it after this call.
    PolygonSetPtr pzOwned(pzSet);
    DeletePolygonSet();
    InstallPolygonSet(eType, std::move(pzOwned));
}

// Listeners hear of the type and of the set one by one, here and on deletion, but never see them disagree.
void OzmPolygonVolume::InstallPolygonSet(PolygonSetType eType, PolygonSetPtr pzSet) {
    PreChange();
    AnnounceShapeChange();
    // The type is worked out before the move empties pzSet. A null set gives NULL_TYPE whatever
    // eType says, so ReplacePolygonSetByTriangleSet(nullptr) leaves the volume with no set and
    // NULL_TYPE.
    m_ePolygonSetType = pzSet ? eType : NULL_TYPE;
    m_pzPolygonSet = std::move(pzSet);
    // Attaching gives an initialized mesh the section elements it lacks, made in this volume's
    // object family.
    if (OzmTriangleSet* pzTriangleSet = FindTriangleSet()) pzTriangleSet->OnAttachToVolume(this);
}

void OzmPolygonVolume::DeletePolygonSet() try {
    DeletePolygonSetImpl();
    RemoveAllFaces();
} catch (...) {
    RethrowLogged("OzmPolygonVolume::DeletePolygonSet");
}

void OzmPolygonVolume::DeletePolygonSetImpl() try {
    AnnounceShapeChange();
    DeletePolygonSetImplForSerialize();
    AnnounceShapeChange();
    PreChange();
} catch (...) {
    RethrowLogged("OzmPolygonVolume::DeletePolygonSetImpl");
}

void OzmPolygonVolume::DeletePolygonSetImplForSerialize() try {
    OzmTriangleSet* pzTriangleSet = FindTriangleSet();
    // Out of reach first: listeners hear of the section elements' end, and must not find a mesh without sections.
    const PolygonSetPtr pzSet = std::move(m_pzPolygonSet);
    m_ePolygonSetType = NULL_TYPE;
    // The local owner keeps the mesh alive during this call, so the raw pointer is still valid.
    // The mesh is destroyed on return, after its elements have been unbound from it.
    if (pzTriangleSet) pzTriangleSet->OnDetachFromVolume();
} catch (...) {
    RethrowLogged("OzmPolygonVolume::DeletePolygonSetImplForSerialize");
}

// ---- Faces ----

OzmPolygonFacePtr OzmPolygonVolume::CreateFace(std::int64_t iPolygonGroup) try {
    // For an unloaded volume the group index is taken as given, and no set is needed.
    if (!IsUnloadedVolume()) {
        const OzmPolygonSet* pzSet = GetPolygonSet();
        OZN_ASSERT(pzSet != NULL);
        // Only so that the set can reject the index.
        pzSet->GetAllPolygonIndexInPolygonGroup(iPolygonGroup, 0, nullptr);
    }
    return AppendFace(iPolygonGroup);
} catch (...) {
    RethrowLogged("OzmPolygonVolume::CreateFace");
}

OzmPolygonFacePtr OzmPolygonVolume::AppendFace(std::int64_t iPolygonGroup) {
    OzmPolygonFacePtr pzFace = OzaCreateObject<OzmPolygonFace>(GetObjectFamily());
    // The index is set before the face joins the list, so a face found in the list already names
    // its group.
    pzFace->SetPolygonGroupIndex(iPolygonGroup);
    m_zFacesRUH.Insert(nullptr, &pzFace->m_zVolumeRUH);
    return pzFace;
}

void OzmPolygonVolume::RemoveAllFaces() {
    if (m_zFacesRUH.IsPairSet()) m_zFacesRUH.RemoveAll(true);
}

// ---- Transforming and cloning ----

void OzmPolygonVolume::Transform(double dZeroTol, const double* adMatrix) try {
    OnTransform(dZeroTol, adMatrix);
} catch (...) {
    RethrowLogged("OzmPolygonVolume::Transform");
}

void OzmPolygonVolume::OnTransform(double dZeroTol, const double* adMatrix) try {
    // This covers the properties of the faces too.
    OzmCompRepChildElement::OnTransform(dZeroTol, adMatrix);
    // A volume without a set still has its properties transformed and sends the notices.
    AnnounceShapeChange();
    if (m_pzPolygonSet) m_pzPolygonSet->Transform(dZeroTol, adMatrix);
} catch (...) {
    RethrowLogged("OzmPolygonVolume::OnTransform");
}

OzmCompRepChildElementPtr OzmPolygonVolume::OnCreateCloneInto(const OzmCompRepPtr& pzNewOwner,
                                                              OzmElementMap* pzElementMap) try {
    return CreateCloneIntoImpl(OzaCreatePolygonVolume(pzNewOwner), pzElementMap);
} catch (...) {
    RethrowLogged("OzmPolygonVolume::OnCreateCloneInto");
}

OzmCompRepChildElementPtr OzmPolygonVolume::Duplicate(const OzmModelSessionPtr& pzSession,
                                                      OzmElementMap* pzElementMap) try {
    // Without a session the copy goes into the family of this volume. Unlike OnCreateCloneInto,
    // this way gives the copy no comp rep as its owner.
    OzmObjectFamily* pzFamily = pzSession.IsNull() ? GetObjectFamily() : pzSession->GetObjectFamily();
    return CreateCloneIntoImpl(OzaCreateObject<OzmPolygonVolume>(pzFamily), pzElementMap);
} catch (...) {
    RethrowLogged("OzmPolygonVolume::Duplicate");
}

OzmPolygonVolumePtr OzmPolygonVolume::CreateCloneIntoImpl(OzmPolygonVolumePtr pzTarget,
                                                          OzmElementMap* pzElementMap) try {
    // The target must be a new volume without a set, because the clone is installed with no
    // deletion step before it, and a triangle set held there would not be detached. CreateClone
    // can return null, as a triangle set does when its mesh refuses to be duplicated.
    const auto installClone = [&](const auto* pzSource) {
        if (!pzSource) return;
        OzmPolygonSet* pzSet = pzSource->CreateClone();
        OZN_ASSERT(pzSet != NULL);
        pzTarget->InstallPolygonSet(m_ePolygonSetType, PolygonSetPtr(pzSet));
    };
    // A getter returns null when the held set is of another class, and installClone then does
    // nothing. A volume without a set therefore gives a copy without one.
    installClone(GetDefaultPolygonSet());
    installClone(GetMeshNPolygonSet());
    installClone(GetTriangleSet());

    pzTarget->CopyPropertiesFrom(this);
    // The map leads from each source element to its copy. A volume with two faces adds three
    // entries; the section elements of a triangle set are not entered.
    if (pzElementMap) pzElementMap->InsertElement(this, pzTarget);
    for (const OzmPolygonFacePtr& pzFace : m_zFacesRUH) {
        // Not CreateFace: a face may have outlived its group.
        const OzmPolygonFacePtr pzNewFace = pzTarget->AppendFace(pzFace->GetPolygonGroupIndex());
        pzNewFace->CopyPropertiesFrom(pzFace);
        if (pzElementMap) pzElementMap->InsertElement(pzFace, pzNewFace);
    }
    return pzTarget;
} catch (...) {
    RethrowLogged("OzmPolygonVolume::CreateCloneIntoImpl");
}

}  // namespace ozn
