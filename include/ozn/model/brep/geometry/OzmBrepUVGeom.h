/*
 * Keeps two curves for one edge use, each in a value that owns its record, so either can be
 * present without the other. The edge use owns this element and makes the link through its own
 * SetUVGeom; this side only looks the owner up.
 */
#pragma once

#include "ozn/model/brep/geometry/OzmNurbsValue.h"
#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// The geometry of an edge use: its curve in the parameter space of the surface, and in space. The operations are
/// those of OzmBrepCurve.
class OZN_API OzmBrepUVGeom : public OzmElement, public OzmBrepScratchSlots {
    OZM_DECLARE_BREP_CLASS(OzmBrepUVGeom, OzmElement);

public:
    OzmBrepTEdgePtr GetTEdge() const;
    bool IsSetTEdge() const { return m_zOwnerRUH.IsPairSet(); }

    // A raw pointer taken from this value lasts only while the record stays in it, since assigning
    // another record frees the old one.
    const OzmNwCurveValue& Get2DGeometry() const { return m_z2DGeometry; }
    void Set2DGeometry(const _nw_curv* pzCurve);
    void Delete2DGeometry();
    _nw_curv* Modify2DGeometry();
    _nw_curv* Modify2DGeometryWithoutThrowAffectShape() { return Modify2DGeometry(); }

    const OzmNwCurveValue& Get3DGeometry() const { return m_z3DGeometry; }
    void Set3DGeometry(const _nw_curv* pzCurve);
    void Delete3DGeometry();
    _nw_curv* Modify3DGeometry();

    double GetCurveLengthOfUV3DForNoxInternalUse() const { return m_dLength; }
    // Writes the length alone, so set the matching type with it.
    void SetCurveLengthOfUV3DForNoxInternalUse(double dLength) { m_dLength = dLength; }
    _tag_TQ_LEN_TYPE GetCurveLengthTypeOfUV3DForNoxInternalUse() const { return m_eLengthType; }
    void SetCurveLengthTypeOfUV3DForNoxInternalUse(_tag_TQ_LEN_TYPE eType) { m_eLengthType = eType; }

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepUVGeom();
    ~OzmBrepUVGeom() override;

    void OnDeleteElement() override;

private:
    friend class OzmBrepTEdge;

    OzmBrepRelations::TEdgeUVGeom::PairRUH m_zOwnerRUH;
    OzmNwCurveValue m_z2DGeometry;
    OzmNwCurveValue m_z3DGeometry;
    _tag_TQ_LEN_TYPE m_eLengthType = TQ_LEN_UNKNOWN;
    // Negative, so that it cannot be mistaken for a measured length, not even zero.
    double m_dLength = -1;
};

}  // namespace ozn
