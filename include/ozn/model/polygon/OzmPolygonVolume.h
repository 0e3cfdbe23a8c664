#pragma once

#include <cstdint>
#include <memory>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/polygon/OzmPolygonSet.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"

namespace ozn {

class OzmDefaultPolygonSet;
class OzmMeshNPolygonSet;
class OzmTriangleSet;

/// The polygons of a representation: at most one polygon set, and faces that name groups of it.
///
/// The volume owns the set. A pointer to it is good until the set is replaced, and until the next Undo or Redo. Fetch a
/// default or MeshN set anew for each undo step that changes it.
///
/// Documents bring a MeshN set back as a default set, and those of the oldest version also a triangle set.
class OZN_API OzmPolygonVolume : public OzmCompRepChildElement {
    OZM_DECLARE_CLASS(OzmPolygonVolume, OzmCompRepChildElement);

public:
    enum PolygonSetType : std::int32_t { NULL_TYPE = -1, DEFAULT_TYPE = 0, MESHN_TYPE = 1, TRIANGLE_TYPE = 2 };
    using FaceRUH =
        OzmRUH1ToN<OzmSmartPtr<OzmPolygonVolume, 0>, OzmSmartPtr<OzmPolygonFace, 1>, OzmRUHObserverForBackNet>;

    // ---- The set ----

    /// These drop the old set and all faces, and return an empty set.
    ///@{
    OzmDefaultPolygonSet* InitializePolygonSetByDefaultPolygonSet(OzmPolygonSetNormalVectorMode eNormalVectorMode);
    OzmMeshNPolygonSet* InitializePolygonSetByMeshNPolygonSet(OzmPolygonSetNormalVectorMode eNormalVectorMode);
    OzmTriangleSet* InitializePolygonSetByTriangleSet();
    ///@}

    /// These take over the given set, which may be null, also when they fail. Only the first keeps the faces.
    ///@{
    void ReplacePolygonSetByDefaultPolygonSet(OzmDefaultPolygonSet* pzSet);
    void ReplacePolygonSetByMeshNPolygonSet(OzmMeshNPolygonSet* pzSet);
    void ReplacePolygonSetByTriangleSet(OzmTriangleSet* pzSet);
    ///@}

    PolygonSetType GetPolygonSetType() const { return m_ePolygonSetType; }
    /// Null when there is no set, or one of another kind.
    const OzmPolygonSet* GetPolygonSet() const { return m_pzPolygonSet.get(); }
    const OzmTriangleSet* GetTriangleSetNotForEdit() const;
    /// The set of that type for changing it, or null. It announces a change whatever it answers.
    ///@{
    OzmDefaultPolygonSet* GetDefaultPolygonSet();
    OzmMeshNPolygonSet* GetMeshNPolygonSet();
    OzmTriangleSet* GetTriangleSet();
    ///@}

    /// For a default or MeshN set of triangles. Only the points, in single precision, and the triangles with three
    /// different corners remain; the faces go.
    void ConvertToTriangleSetType();
    /// The faces stay, although the new set has no groups.
    void ConvertTriangleSetTypeToDefaultPolygonSetType();

    // ---- Faces ----

    /// Appends a face for a group of the set. A placeholder needs no set.
    OzmPolygonFacePtr CreateFace(std::int64_t iPolygonGroup);
    FaceRUH::Readable GetFaceList() const { return m_zFacesRUH.GetReadable(); }

    // ---- The whole volume ----

    /// A placeholder stands for a volume whose data is unloaded, and has that volume's id as its index.
    bool IsUnloadedVolume() const { return m_iUnloadedVolumeActualIndex != 0; }
    std::int32_t GetUnloadedVolumeActualIndex() const { return m_iUnloadedVolumeActualIndex; }

    /// Moves the set, and the properties of the volume and its faces.
    void Transform(double dZeroTol, const double* adMatrix);
    /// A copy that is in no representation, in `pzSession` or, for null, in this volume's. `pzElementMap`, if given,
    /// receives the pairs of originals and copies. Like all cloning, it announces a change of this volume.
    OzmCompRepChildElementPtr Duplicate(const OzmModelSessionPtr& pzSession, OzmElementMap* pzElementMap);

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void OnPostSerializeRelations(OzmArchive& ar) override;

protected:
    OzmPolygonVolume();
    ~OzmPolygonVolume() override;

    void OnDeleteElement() override;
    void OnTransform(double dZeroTol, const double* adMatrix) override;
    OzmCompRepChildElementPtr OnCreateCloneInto(const OzmCompRepPtr& pzNewOwner, OzmElementMap* pzElementMap) override;
    /// Fills a new volume, and returns it.
    OzmPolygonVolumePtr CreateCloneIntoImpl(OzmPolygonVolumePtr pzTarget, OzmElementMap* pzElementMap);

private:
    friend class OzmCompRepScope;
    friend class OzmTriangleSetSection;

    void AnnounceShapeChange();
    /// Announces nothing.
    OzmTriangleSet* FindTriangleSet() const;
    void SetUnloadedVolumeActualIndex(std::int32_t iIndex);
    OzmPolygonFacePtr AppendFace(std::int64_t iPolygonGroup);
    void RemoveAllFaces();

    /// For a volume without a set.
    void InstallPolygonSet(PolygonSetType eType, std::unique_ptr<OzmPolygonSet> pzSet);
    void ReplacePolygonSetAndFaces(PolygonSetType eType, OzmPolygonSet* pzSet);
    /// The set and the faces; the set alone; and the set without an announcement.
    void DeletePolygonSet();
    void DeletePolygonSetImpl();
    void DeletePolygonSetImplForSerialize();

    void SerializeContents_OznLibVersion1(OzmArchive& ar);
    void StorePolygonSet(OzmArchive& ar, PolygonSetType eStoredType) const;
    void LoadPolygonSet(OzmArchive& ar, PolygonSetType eStoredType);
    /// The links to the section elements of a triangle set.
    static void PreSerialize(void* pVolume, OzmArchive& ar);
    void DoSerialize(OzmArchive& ar);
    void LoadSectionElements(OzmArchive& ar, OzmTriangleSet& zSet);

    FaceRUH m_zFacesRUH;
    std::unique_ptr<OzmPolygonSet> m_pzPolygonSet;
    PolygonSetType m_ePolygonSetType = NULL_TYPE;  ///< NULL_TYPE exactly when there is no set.
    std::int32_t m_iUnloadedVolumeActualIndex = 0;
};

}  // namespace ozn
