/*
 * Joins a loop to an edge, and stands in a ring of each, so it has two separate pairs of
 * neighbours. The loop keeps this use alive, while the use keeps its edge and its parameter
 * geometry alive. To cross from one face to its neighbour, take the next use in the edge, then the
 * loop of that use, then its face.
 */
#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// The use of an edge in a loop. A deleted one leaves its loop at once, and its edge when it is destroyed.
class OZN_API OzmBrepTEdge : public OzmElement, public OzmBrepScratchSlots {
    OZM_DECLARE_BREP_CLASS(OzmBrepTEdge, OzmElement);

public:
    OzmDirection GetDirection() const { return m_eDirection; }
    void SetDirection(OzmDirection eDirection);
    OzmBoundaryStatus GetBoundaryFlag() const { return m_eBoundaryFlag; }
    void SetBoundaryFlag(OzmBoundaryStatus eStatus);
    OzmUvStatus GetUVGeometryStatus() const { return m_eUvStatus; }
    void SetUVGeometryStatus(OzmUvStatus eStatus);

    OzmBrepLoopPtr GetLoop() const;
    bool IsSetLoop() const { return m_zLoopRUH.IsPairSet(); }
    OzmBrepTEdgePtr GetNextTEdgeInLoop() const;
    OzmBrepTEdgePtr GetPrevTEdgeInLoop() const;

    OzmBrepEdgePtr GetEdge() const;
    bool IsSetEdge() const { return m_zEdgeRUH.IsPairSet(); }
    // An edge with a single use gives that same use back, which means there is no neighbour across
    // it.
    OzmBrepTEdgePtr GetNextTEdgeInEdge() const;
    OzmBrepTEdgePtr GetPrevTEdgeInEdge() const;
    // Gives up this use's hold on the edge, so an edge that nothing else holds can die here. Keep
    // a pointer to it if it is needed afterwards.
    void RemoveFromEdge();

    OzmBrepUVGeomPtr GetUVGeom() const;
    bool IsSetUVGeom() const { return m_zUVGeomRUH.IsPairSet(); }
    /// The geometry leaves its former edge use.
    void SetUVGeom(const OzmBrepUVGeomPtr& pzUVGeom);
    void RemoveUVGeom();

    // A link of its own, made from the surface's side by AddTEdgeForNoxInternalUse; it is separate
    // from the surface of the loop's face.
    OzmBrepTSurfacePtr GetTSurfaceForNoxInternalUse() const;
    bool IsSetTSurfaceForNoxInternalUse() const { return m_zTSurfaceRUH.IsPairSet(); }
    _tag_TQ_SEAM_FLAG GetSeamFlagForNoxInternalUse() const { return m_eSeamFlag; }
    void SetSeamFlagForNoxInternalUse(_tag_TQ_SEAM_FLAG eFlag) { m_eSeamFlag = eFlag; }

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepTEdge();
    ~OzmBrepTEdge() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_TEDGE; }
    void OnDeleteElement() override;

private:
    // Zero means unknown here, unlike in the shell flags, because -1 is taken by the reverse
    // direction.
    OzmDirection m_eDirection = OZM_DIRECTION_UNKNOWN;
    OzmBoundaryStatus m_eBoundaryFlag = OZM_BOUNDARY_UNKNOWN;
    OzmUvStatus m_eUvStatus = OZM_UV_UNKNOWN;
    _tag_TQ_SEAM_FLAG m_eSeamFlag = TQ_SEAM_UNKNOWN;

    OzmBrepRelations::LoopTEdges::PairRUH m_zLoopRUH;
    OzmBrepRelations::EdgeTEdges::PairRUH m_zEdgeRUH;
    OzmBrepRelations::TEdgeUVGeom m_zUVGeomRUH;
    OzmBrepRelations::TSurfaceTEdges::PairRUH m_zTSurfaceRUH;
};

}  // namespace ozn
