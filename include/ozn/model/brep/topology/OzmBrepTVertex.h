#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// The use of a vertex at one end of an edge, which makes it. A deleted one leaves its edge at once, and its vertex
/// when it is destroyed.
class OZN_API OzmBrepTVertex : public OzmElement, public OzmBrepScratchSlots {
    OZM_DECLARE_BREP_CLASS(OzmBrepTVertex, OzmElement);

public:
    OzmBrepEdgePtr GetEdge() const;
    OzmEdgeVertexConnection GetEdgeConnection() const { return m_eConnection; }

    OzmBrepVertexPtr GetVertex() const;
    OzmBrepTVertexPtr GetNextTVertexInVertex() const;
    OzmBrepTVertexPtr GetPrevTVertexInVertex() const;
    void RemoveFromVertex();

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepTVertex();
    ~OzmBrepTVertex() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_TVERTEX; }
    void OnDeleteElement() override;

private:
    friend class OzmBrepEdge;

    OzmBrepRelations::EdgeTVertex::PairRUH m_zEdgeRUH;
    OzmBrepRelations::VertexTVertices::PairRUH m_zVertexRUH;
    OzmEdgeVertexConnection m_eConnection = OZM_CONNECTION_UNKNOWN;
};

}  // namespace ozn
