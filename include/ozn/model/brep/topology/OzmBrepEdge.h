#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// A piece of curve between two vertices, which it reaches through a vertex use at either end. Deleting it deletes
/// its curve, its two vertex uses and all its own uses.
class OZN_API OzmBrepEdge : public OzmCompRepChildElement, public OzmBrepScratchSlots, public OzmBrepScratchCounters {
    OZM_DECLARE_BACK_NET_CLASS(OzmBrepEdge, OzmCompRepChildElement);

public:
    /// Whether a representation holds the edge directly, as a wire. It then takes no uses.
    bool IsIsolatedEdge() const { return !GetOwnerCompRepScope().IsNull(); }

    OzmBrepRelations::EdgeTEdges::Readable GetTEdgeList() const { return m_zTEdgesRUH.GetReadable(); }
    void InsertTEdge(const OzmBrepTEdgePtr& pzPos, const OzmBrepTEdgePtr& pzTEdge);
    void AddTEdge(const OzmBrepTEdgePtr& pzTEdge);
    void RemoveTEdge(const OzmBrepTEdgePtr& pzTEdge);
    void RemoveAllTEdge();
    bool IsSetTEdge(const OzmBrepTEdgePtr& pzTEdge) const;
    void SetFirstTEdgeAsRing(const OzmBrepTEdgePtr& pzTEdge);

    /// Setting a vertex makes the vertex use of that end. It stays when the vertex is removed, or refuses.
    OzmBrepTVertexPtr GetStartTVertex() const;
    OzmBrepTVertexPtr GetEndTVertex() const;
    void RemoveAllTVertex();

    OzmBrepVertexPtr GetStartVertex() const;
    bool IsSetStartVertex() const;
    void SetStartVertex(const OzmBrepVertexPtr& pzStartVertex);
    void RemoveStartVertex();

    OzmBrepVertexPtr GetEndVertex() const;
    bool IsSetEndVertex() const;
    void SetEndVertex(const OzmBrepVertexPtr& pzEndVertex);
    void RemoveEndVertex();

    /// These four ignore a connection that is neither start nor end.
    ///@{
    OzmBrepVertexPtr GetVertex(OzmEdgeVertexConnection eConnection) const;
    bool IsSetVertex(OzmEdgeVertexConnection eConnection) const;
    void SetVertex(OzmEdgeVertexConnection eConnection, const OzmBrepVertexPtr& pzVertex);
    void RemoveVertex(OzmEdgeVertexConnection eConnection);
    ///@}

    OzmBrepCurvePtr GetCurve() const;
    bool IsSetCurve() const { return m_zCurveRUH.IsPairSet(); }
    /// The curve leaves its former edge.
    void SetCurve(const OzmBrepCurvePtr& pzCurve);
    void RemoveCurve();

    _tag_TQ_APPROXIMATION_STATUS GetApxFlagForNoxInternalUse() const { return m_eApproximation; }
    void SetApxFlagForNoxInternalUse(_tag_TQ_APPROXIMATION_STATUS eStatus) { m_eApproximation = eStatus; }

protected:
    OzmBrepEdge();
    ~OzmBrepEdge() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_EDGE; }
    bool OnIsBrepElement() const override { return true; }
    void OnDeleteElement() override;

private:
    OzmBrepTVertexPtr PrepareTVertex(OzmEdgeVertexConnection eConnection);

    OzmBrepRelations::EdgeTEdges m_zTEdgesRUH;
    OzmBrepRelations::EdgeTVertex m_zStartRUH;
    OzmBrepRelations::EdgeTVertex m_zEndRUH;
    OzmBrepRelations::EdgeCurve m_zCurveRUH;
    BackNetRUH m_zBackNetRUH;
    _tag_TQ_APPROXIMATION_STATUS m_eApproximation = TQ_APPROXIMATION_UNKNOWN;
};

}  // namespace ozn
