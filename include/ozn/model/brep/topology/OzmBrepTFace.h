#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// The use of a face in a shell. A deleted one leaves its shell at once, and its face when it is destroyed.
class OZN_API OzmBrepTFace : public OzmElement, public OzmBrepScratchSlots {
    OZM_DECLARE_BREP_CLASS(OzmBrepTFace, OzmElement);

public:
    OzmDirection GetDirection() const { return m_eDirection; }
    void SetDirection(OzmDirection eDirection);

    OzmBrepShellPtr GetShell() const;
    bool IsSetShell() const { return m_zShellRUH.IsPairSet(); }
    OzmBrepTFacePtr GetNextTFaceInShell() const;
    OzmBrepTFacePtr GetPrevTFaceInShell() const;

    OzmBrepFacePtr GetFace() const;
    bool IsSetFace() const { return m_zFaceRUH.IsPairSet(); }
    OzmBrepTFacePtr GetNextTFaceInFace() const;
    OzmBrepTFacePtr GetPrevTFaceInFace() const;
    void RemoveFromFace();

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepTFace();
    ~OzmBrepTFace() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_TFACE; }
    void OnDeleteElement() override;

private:
    OzmBrepRelations::ShellTFaces::PairRUH m_zShellRUH;
    OzmBrepRelations::FaceTFaces::PairRUH m_zFaceRUH;
    OzmDirection m_eDirection = OZM_DIRECTION_UNKNOWN;
};

}  // namespace ozn
