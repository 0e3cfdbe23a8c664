#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/brep/topology/OzmBrepEnums.h"
#include "ozn/model/relation/OzmRUH1To1.h"
#include "ozn/model/relation/OzmRUH1ToN.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/model/representation/OzmRUHObserverForBackNet.h"

// What the fourteen B-rep classes share.
//
// Their one-to-many relations all work alike. For the shells of a volume:
// - InsertShell links before the position (null: at the end) and takes the shell from its former volume. A shell that
//   is in this volume keeps its place. AddShell appends.
// - RemoveShell requires IsSetShell. What only the link kept alive dies; anything else stays in the back net.
// - SetFirstShellAsRing rotates the list. Undo does not record that.
// - The shell's GetNextShellInVolume and GetPrevShellInVolume go round, and fail for a shell in no volume.
// A getter of a link that is not set gives null.

/// Opens the body of a B-rep class. The two Find members give null for an element that belongs to no representation.
#define OZM_DECLARE_BREP_CLASS(Class, Base)                        \
    friend struct OzmBrepAccess;                                   \
    OZM_DECLARE_CLASS(Class, Base);                                \
    OzmCompRepScopePtr FindBelongingCompRepScope() const;          \
    OzmCompRepPtr FindBelongingCompRep() const;                    \
    OzmElementOwnerScopePtr GetElementOwnerScope() const override; \
    void SerializeRelations(OzmArchive& ar) override

/// The same for a class that OzmCompRepBackNet lists, through its member `m_zBackNetRUH`.
#define OZM_DECLARE_BACK_NET_CLASS(Class, Base)                               \
    OZM_DECLARE_BREP_CLASS(Class, Base);                                      \
    using BackNetRUH = OzmCompRepBackNetDef::Ring<Class>::PairRUH;            \
    OzmCompRepBackNet* GetCompRepBackNet() const;                             \
    bool IsLinkedCompRepBackNet() const { return m_zBackNetRUH.IsPairSet(); } \
    BackNetRUH* GetBackNetRUH() { return &m_zBackNetRUH; }                    \
    void DetachFromCompRepBackNet();                                          \
    void OnPostSerialize(const OzmArchive& ar) override;                      \
    void OnPreDeleteThisWithoutThrowEvent() override

namespace ozn {

/// The relations between the B-rep classes. Owners keep their parts alive, and uses the element that they share.
struct OzmBrepRelations {
    template <class Owner, class Part, class Observer = OzmRUHObserverForBackNet>
    using Parts = OzmRUH1ToN<OzmSmartPtr<Owner, 0>, OzmSmartPtr<Part, 1>, Observer>;
    template <class Shared, class Use, class Observer = OzmRUHNTo1ObserverForCompRepBackNet>
    using Uses = OzmRUH1ToN<OzmSmartPtr<Shared, 1>, OzmSmartPtr<Use, 0>, Observer>;
    template <class Owner, class Part, class Observer = OzmRUH1To1ObserverForShapeChanged>
    using Slot = OzmRUH1To1<OzmSmartPtr<Owner, 0>, OzmSmartPtr<Part, 1>, Observer>;

    using VolumeShells = Parts<OzmBrepVolume, OzmBrepShell>;
    using ShellTFaces = Parts<OzmBrepShell, OzmBrepTFace>;
    using FaceLoops = Parts<OzmBrepFace, OzmBrepLoop, OzmBrepFaceToLoopRUHObserverForShapeChanged>;
    using LoopTEdges = Parts<OzmBrepLoop, OzmBrepTEdge, OzmBrepLoopToTEdgeRUHObserverForShapeChanged>;

    using FaceTFaces = Uses<OzmBrepFace, OzmBrepTFace>;
    using EdgeTEdges = Uses<OzmBrepEdge, OzmBrepTEdge>;
    using VertexTVertices = Uses<OzmBrepVertex, OzmBrepTVertex>;
    using TSurfaceFaces = Uses<OzmBrepTSurface, OzmBrepFace, OzmBrepTSurfaceToFaceRUHObserver>;
    using TSurfaceTEdges = OzmRUH1ToN<OzmSmartPtr<OzmBrepTSurface, 0>, OzmSmartPtr<OzmBrepTEdge, 0>>;

    using EdgeTVertex = Slot<OzmBrepEdge, OzmBrepTVertex, OzmRUHObserverForBackNet>;
    using TSurfaceSurface = Slot<OzmBrepTSurface, OzmBrepSurface>;
    using EdgeCurve = Slot<OzmBrepEdge, OzmBrepCurve>;
    using TEdgeUVGeom = Slot<OzmBrepTEdge, OzmBrepUVGeom>;
    using VertexPoint = Slot<OzmBrepVertex, OzmBrepPoint>;
};

// Everything "ForNoxInternalUse" in a B-rep element is scratch space of the application's. It is not stored, and an
// undo or redo that restores the element resets it.

/// Two numbers, at the indices 0 and 1.
class OZN_API OzmBrepScratchSlots {
public:
    std::int32_t GetDummyForNoxInternalUse(std::int32_t iIndex) const;
    void SetDummyForNoxInternalUse(std::int32_t iIndex, std::int32_t iValue);

private:
    std::int32_t m_aiSlots[2] = {};
};

/// Two counters, which the library never changes.
class OZN_API OzmBrepScratchCounters {
public:
    std::int32_t GetModifyNumForNoxInternalUse() const { return m_iModifyNum; }
    void SetModifyNumForNoxInternalUse(std::int32_t iValue) { m_iModifyNum = iValue; }
    std::int32_t GetAllModifyNumForNoxInternalUse() const { return m_iAllModifyNum; }
    void SetAllModifyNumForNoxInternalUse(std::int32_t iValue) { m_iAllModifyNum = iValue; }

private:
    std::int32_t m_iModifyNum = 0;
    std::int32_t m_iAllModifyNum = 0;
};

/// Mesh data, which goes to OzmObjectPlugin::OnFreeMeshData when the element is destroyed.
class OZN_API OzmBrepScratchMesh {
public:
    void* GetMeshForNoxInternalUse() const { return m_pMesh; }
    /// Does not free the earlier data.
    void SetMeshForNoxInternalUse(void* pMesh) { m_pMesh = pMesh; }

protected:
    void FreeMesh(const OzmObject& zElement, const char* pszLogName) noexcept;

private:
    void* m_pMesh = nullptr;
};

}  // namespace ozn
