#pragma once

#include "ozn/model/brep/geometry/OzmNurbsValue.h"
#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// The geometry of an edge. Changing it does not notify the edge.
class OZN_API OzmBrepCurve : public OzmElement, public OzmBrepScratchSlots, public OzmBrepScratchCounters {
    OZM_DECLARE_BREP_CLASS(OzmBrepCurve, OzmElement);

public:
    OzmBrepEdgePtr GetEdge() const;

    const OzmNwCurveValue& GetGeometry() const { return m_zGeometry; }
    /// Takes a copy.
    void SetGeometry(const _nw_curv* pzCurve);
    void DeleteGeometry();
    /// For a change in place; null when empty. Call it again for each undo step.
    _nw_curv* ModifyGeometry();
    _nw_curv* ModifyGeometryWithoutThrowAffectShape() { return ModifyGeometry(); }

    OzmTernaryFlag GetDegeneratedFlag() const { return m_eDegeneratedFlag; }
    void SetDegeneratedFlag(OzmTernaryFlag eFlag);
    bool IsDegenerated() const { return m_eDegeneratedFlag == OZM_TERNARY_TRUE; }

    double GetCurveLengthForNoxInternalUse() const { return m_dLength; }
    void SetCurveLengthForNoxInternalUse(double dLength) { m_dLength = dLength; }
    _tag_TQ_LEN_TYPE GetCurveLengthTypeForNoxInternalUse() const { return m_eLengthType; }
    void SetCurveLengthTypeForNoxInternalUse(_tag_TQ_LEN_TYPE eType) { m_eLengthType = eType; }

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepCurve();
    ~OzmBrepCurve() override;

    void OnDeleteElement() override;

private:
    friend class OzmBrepEdge;

    OzmBrepRelations::EdgeCurve::PairRUH m_zOwnerRUH;
    OzmNwCurveValue m_zGeometry;
    OzmTernaryFlag m_eDegeneratedFlag = OZM_TERNARY_UNKNOWN;
    _tag_TQ_LEN_TYPE m_eLengthType = TQ_LEN_UNKNOWN;
    double m_dLength = -1;
};

}  // namespace ozn
