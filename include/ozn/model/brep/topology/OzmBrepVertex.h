#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// The point in which edges end. Deleting it deletes its geometry, and leaves its uses without a vertex.
class OZN_API OzmBrepVertex : public OzmCompRepChildElement, public OzmBrepScratchSlots, public OzmBrepScratchCounters {
    OZM_DECLARE_BACK_NET_CLASS(OzmBrepVertex, OzmCompRepChildElement);

public:
    /// Whether a representation holds the vertex directly. It then takes no uses.
    bool IsIsolatedVertex() const { return !GetOwnerCompRepScope().IsNull(); }
    /// Whether the edge starts or ends here.
    bool IsSetEdge(const OzmBrepEdgePtr& pzEdge) const;

    OzmBrepRelations::VertexTVertices::Readable GetTVertexList() const { return m_zTVerticesRUH.GetReadable(); }
    void InsertTVertex(const OzmBrepTVertexPtr& pzPos, const OzmBrepTVertexPtr& pzTVertex);
    void AddTVertex(const OzmBrepTVertexPtr& pzTVertex);
    void RemoveTVertex(const OzmBrepTVertexPtr& pzTVertex);
    bool IsSetTVertex(const OzmBrepTVertexPtr& pzTVertex) const;
    void SetFirstTVertexAsRing(const OzmBrepTVertexPtr& pzTVertex);

    OzmBrepPointPtr GetPoint() const;
    bool IsSetPoint() const { return m_zPointRUH.IsPairSet(); }
    /// The point leaves its former vertex.
    void SetPoint(const OzmBrepPointPtr& pzPoint);
    void RemovePoint();

    /// Neither stored nor undone.
    _tag_TQ_POINT_STATUS GetPointStatus() const { return m_ePointStatus; }
    void SetPointStatus(_tag_TQ_POINT_STATUS eStatus) { m_ePointStatus = eStatus; }

protected:
    OzmBrepVertex();
    ~OzmBrepVertex() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_VERTEX; }
    bool OnIsBrepElement() const override { return true; }
    void OnDeleteElement() override;

private:
    OzmBrepRelations::VertexTVertices m_zTVerticesRUH;
    OzmBrepRelations::VertexPoint m_zPointRUH;
    BackNetRUH m_zBackNetRUH;
    _tag_TQ_POINT_STATUS m_ePointStatus = TQ_POINT_UNKNOWN;
};

}  // namespace ozn
