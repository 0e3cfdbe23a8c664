#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// A piece of a topological surface, bounded by loops. Deleting it deletes its loops and all its uses; it leaves its
/// surface when it is destroyed.
class OZN_API OzmBrepFace : public OzmCompRepChildElement,
                            public OzmBrepScratchSlots,
                            public OzmBrepScratchCounters,
                            public OzmBrepScratchMesh {
    OZM_DECLARE_BACK_NET_CLASS(OzmBrepFace, OzmCompRepChildElement);

public:
    /// Whether a representation holds the face directly. It then takes no uses.
    bool IsIsolatedFace() const { return !GetOwnerCompRepScope().IsNull(); }

    OzmBrepRelations::FaceTFaces::Readable GetTFaceList() const { return m_zTFacesRUH.GetReadable(); }
    void InsertTFace(const OzmBrepTFacePtr& pzPos, const OzmBrepTFacePtr& pzTFace);
    void AddTFace(const OzmBrepTFacePtr& pzTFace);
    void RemoveTFace(const OzmBrepTFacePtr& pzTFace);
    void RemoveAllTFace();
    bool IsSetTFace(const OzmBrepTFacePtr& pzTFace) const;
    void SetFirstTFaceAsRing(const OzmBrepTFacePtr& pzTFace);

    OzmBrepRelations::FaceLoops::Readable GetLoopList() const { return m_zLoopsRUH.GetReadable(); }
    /// Takes a loop of any type.
    void InsertLoop(const OzmBrepLoopPtr& pzPos, const OzmBrepLoopPtr& pzLoop);
    void RemoveLoop(const OzmBrepLoopPtr& pzLoop);
    void RemoveAllLoop();
    bool IsSetLoop(const OzmBrepLoopPtr& pzLoop) const;
    void SetFirstLoopAsRing(const OzmBrepLoopPtr& pzLoop);

    /// The first loop of the outer type, wherever it stands.
    OzmBrepLoopPtr GetOuterLoop() const;
    bool IsSetOuterLoop() const;
    /// Removes the present outer loop, and links this one in front. A second loop of the outer type that the face
    /// lists already keeps its place. Always true.
    bool SetOuterLoop(const OzmBrepLoopPtr& pzOuterLoop);
    /// False when there is none.
    bool RemoveOuterLoop();
    void AddInnerLoop(const OzmBrepLoopPtr& pzLoop);
    void RemoveInnerLoop(const OzmBrepLoopPtr& pzLoop);

    OzmBrepTSurfacePtr GetTSurface() const;
    bool IsSetTSurface() const { return m_zTSurfaceRUH.IsPairSet(); }
    OzmBrepFacePtr GetNextFaceInTSurface() const;
    OzmBrepFacePtr GetPrevFaceInTSurface() const;
    void RemoveFromTSurface();

    _tag_TQ_TRIM_STATUS GetTrimStatusForNoxInternalUse() const { return m_eTrimStatus; }
    void SetTrimStatusForNoxInternalUse(_tag_TQ_TRIM_STATUS eStatus) { m_eTrimStatus = eStatus; }
    _tag_TQ_CREATE_STATUS GetCreateStatusForNoxInternalUse() const { return m_eCreateStatus; }
    void SetCreateStatusForNoxInternalUse(_tag_TQ_CREATE_STATUS eStatus) { m_eCreateStatus = eStatus; }

protected:
    OzmBrepFace();
    ~OzmBrepFace() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_FACE; }
    bool OnIsBrepElement() const override { return true; }
    void OnDeleteElement() override;

private:
    OzmBrepRelations::FaceTFaces m_zTFacesRUH;
    OzmBrepRelations::FaceLoops m_zLoopsRUH;
    OzmBrepRelations::TSurfaceFaces::PairRUH m_zTSurfaceRUH;
    BackNetRUH m_zBackNetRUH;
    _tag_TQ_TRIM_STATUS m_eTrimStatus = TQ_TRIM_UNKNOWN;
    _tag_TQ_CREATE_STATUS m_eCreateStatus = TQ_CREATE_UNKNOWN;
};

}  // namespace ozn
