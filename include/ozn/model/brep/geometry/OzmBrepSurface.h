#pragma once

#include "ozn/model/brep/geometry/OzmNurbsValue.h"
#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// The geometry of a topological surface. Changing it does not notify that owner.
class OZN_API OzmBrepSurface : public OzmElement, public OzmBrepScratchSlots, public OzmBrepScratchCounters {
    OZM_DECLARE_BREP_CLASS(OzmBrepSurface, OzmElement);

public:
    OzmBrepTSurfacePtr GetTSurface() const;
    bool IsSetTSurface() const { return m_zOwnerRUH.IsPairSet(); }

    const OzmNfSurfaceValue& GetGeometry() const { return m_zGeometry; }
    /// Takes a copy.
    void SetGeometry(const _nf_surf* pzSurface);
    void DeleteGeometry();
    /// For a change in place; null when empty. Call it again for each undo step.
    _nf_surf* ModifyGeometry();
    _nf_surf* ModifyGeometryWithoutThrowAffectShape() { return ModifyGeometry(); }

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepSurface();
    ~OzmBrepSurface() override;

    void OnDeleteElement() override;

private:
    friend class OzmBrepTSurface;

    OzmBrepRelations::TSurfaceSurface::PairRUH m_zOwnerRUH;
    OzmNfSurfaceValue m_zGeometry;
};

}  // namespace ozn
