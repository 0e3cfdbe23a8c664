#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// Groups the faces that lie on one surface. Deleting it deletes the surface; the faces live on without one.
class OZN_API OzmBrepTSurface : public OzmCompRepChildElement,
                                public OzmBrepScratchSlots,
                                public OzmBrepScratchCounters,
                                public OzmBrepScratchMesh {
    OZM_DECLARE_BACK_NET_CLASS(OzmBrepTSurface, OzmCompRepChildElement);

public:
    /// Whether a representation holds it directly. It then takes no faces.
    bool IsIsolatedTSurface() const { return !GetOwnerCompRepScope().IsNull(); }

    OzmBrepRelations::TSurfaceFaces::Readable GetFaceList() const { return m_zFacesRUH.GetReadable(); }
    void InsertFace(const OzmBrepFacePtr& pzPos, const OzmBrepFacePtr& pzFace);
    void AddFace(const OzmBrepFacePtr& pzFace);
    void RemoveFace(const OzmBrepFacePtr& pzFace);
    void RemoveAllFace();
    bool IsSetFace(const OzmBrepFacePtr& pzFace) const;
    void SetFirstFaceAsRing(const OzmBrepFacePtr& pzFace);

    OzmBrepSurfacePtr GetSurface() const;
    bool IsSetSurface() const { return m_zSurfaceRUH.IsPairSet(); }
    /// The surface leaves its former owner.
    void SetSurface(const OzmBrepSurfacePtr& pzSurface);
    void RemoveSurface();

    /// The edge uses whose parameter curves lie on the surface. The list keeps nothing alive.
    void AddTEdgeForNoxInternalUse(const OzmBrepTEdgePtr& pzTEdge);
    void RemoveTEdgeForNoxInternalUse(const OzmBrepTEdgePtr& pzTEdge);
    void RemoveAllTEdgeForNoxInternalUse();
    bool IsSetTEdgeForNoxInternalUse(const OzmBrepTEdgePtr& pzTEdge) const;

    _tag_TQ_APPROXIMATION_STATUS GetApproximationStatusForNoxInternalUse() const { return m_eApproximation; }
    void SetApproximationStatusForNoxInternalUse(_tag_TQ_APPROXIMATION_STATUS eStatus) { m_eApproximation = eStatus; }

protected:
    OzmBrepTSurface();
    ~OzmBrepTSurface() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_TSURFACE; }
    bool OnIsBrepElement() const override { return true; }
    void OnDeleteElement() override;

private:
    OzmBrepRelations::TSurfaceFaces m_zFacesRUH;
    OzmBrepRelations::TSurfaceSurface m_zSurfaceRUH;
    BackNetRUH m_zBackNetRUH;
    OzmBrepRelations::TSurfaceTEdges m_zTEdgesRUH;
    _tag_TQ_APPROXIMATION_STATUS m_eApproximation = TQ_APPROXIMATION_UNKNOWN;
};

}  // namespace ozn
