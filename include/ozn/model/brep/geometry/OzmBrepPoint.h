#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"
#include "ozn/utility/math/ECoord3.h"

namespace ozn {

/// The geometry of a vertex. Changing it does not notify the vertex. Its ModifyNum starts at -1.
class OZN_API OzmBrepPoint : public OzmElement, public OzmBrepScratchSlots, public OzmBrepScratchCounters {
    OZM_DECLARE_BREP_CLASS(OzmBrepPoint, OzmElement);

public:
    OzmBrepVertexPtr GetVertex() const;

    ECoord3 GetCoordinate() const { return m_zCoordinate; }
    void SetCoordinate(const ECoord3& zCoordinate);

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepPoint();
    ~OzmBrepPoint() override;

    void OnDeleteElement() override;

private:
    friend class OzmBrepVertex;

    OzmBrepRelations::VertexPoint::PairRUH m_zOwnerRUH;
    ECoord3 m_zCoordinate{0, 0, 0};
};

}  // namespace ozn
