#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// One boundary of a face: edge uses, in their order along it. Deleting it deletes those.
class OZN_API OzmBrepLoop : public OzmElement, public OzmBrepScratchSlots {
    OZM_DECLARE_BACK_NET_CLASS(OzmBrepLoop, OzmElement);

public:
    using TEdgeIterator = OzmBrepRelations::LoopTEdges::const_iterator;

    OzmLoopType GetLoopType() const { return m_eLoopType; }
    void SetLoopType(OzmLoopType eType);
    bool IsOuter() const { return m_eLoopType == OZM_LOOP_OUTER; }
    bool IsInner() const { return m_eLoopType == OZM_LOOP_INNER; }
    bool IsVertexLoop() const { return m_eLoopType == OZM_LOOP_VERTEX; }

    OzmBrepFacePtr GetFace() const;
    bool IsSetFace() const { return m_zFaceRUH.IsPairSet(); }
    OzmBrepLoopPtr GetNextLoopInFace() const;
    OzmBrepLoopPtr GetPrevLoopInFace() const;

    OzmBrepRelations::LoopTEdges::Readable GetTEdgeList() const { return m_zTEdgesRUH.GetReadable(); }
    void InsertTEdge(const OzmBrepTEdgePtr& pzPos, const OzmBrepTEdgePtr& pzTEdge);
    void AddTEdge(const OzmBrepTEdgePtr& pzTEdge);
    void RemoveTEdge(const OzmBrepTEdgePtr& pzTEdge);
    void RemoveAllTEdge();
    bool IsSetTEdge(const OzmBrepTEdgePtr& pzTEdge) const;
    void SetFirstTEdgeAsRing(const OzmBrepTEdgePtr& pzTEdge);

    /// For editing the list while walking it. They return the position of the new use, and the one after the removed.
    TEdgeIterator InsertTEdge(const OzmBrepTEdgePtr& pzTEdge, TEdgeIterator zPosition);
    TEdgeIterator RemoveTEdge(TEdgeIterator zPosition);

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepLoop();
    ~OzmBrepLoop() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_LOOP; }
    void OnDeleteElement() override;

private:
    OzmBrepRelations::FaceLoops::PairRUH m_zFaceRUH;
    OzmBrepRelations::LoopTEdges m_zTEdgesRUH;
    BackNetRUH m_zBackNetRUH;
    OzmLoopType m_eLoopType = OZM_LOOP_UNKNOWN;
};

}  // namespace ozn
