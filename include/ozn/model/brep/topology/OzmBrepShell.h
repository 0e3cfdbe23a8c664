/*
 * Sits in the middle of the ownership chain: a volume keeps its shells alive, and a shell keeps
 * its face uses alive. Faces are reached through those uses, so one face can be shared between
 * shells. The three flags are set by callers and are independent of each other.
 */
#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"

namespace ozn {

/// One boundary of a volume, made of face uses. Deleting it deletes those.
class OZN_API OzmBrepShell : public OzmElement, public OzmBrepScratchSlots {
    OZM_DECLARE_BACK_NET_CLASS(OzmBrepShell, OzmElement);

public:
    OzmShellOpenCloseFlag GetShellOpenCloseFlag() const { return m_eOpenCloseFlag; }
    void SetShellOpenCloseFlag(OzmShellOpenCloseFlag eFlag);
    OzmTernaryFlag GetOuterShellFlag() const { return m_eOuterShellFlag; }
    void SetOuterShellFlag(OzmTernaryFlag eFlag);
    // Unknown counts as not outer: a new shell holds -1 and gives false here. Compare
    // GetOuterShellFlag where false and unknown must differ.
    bool IsOuter() const { return m_eOuterShellFlag == OZM_TERNARY_TRUE; }
    void SetOuter(bool bOuter) { SetOuterShellFlag(bOuter ? OZM_TERNARY_TRUE : OZM_TERNARY_FALSE); }
    OzmTernaryFlag GetSingleIslandFlag() const { return m_eSingleIslandFlag; }
    void SetSingleIslandFlag(OzmTernaryFlag eFlag);

    OzmBrepVolumePtr GetVolume() const;
    bool IsSetVolume() const { return m_zVolumeRUH.IsPairSet(); }
    // With shells A, B and C, the next of C is A, so end a walk on meeting the first shell again,
    // not on null.
    OzmBrepShellPtr GetNextShellInVolume() const;
    OzmBrepShellPtr GetPrevShellInVolume() const;

    OzmBrepRelations::ShellTFaces::Readable GetTFaceList() const { return m_zTFacesRUH.GetReadable(); }
    void InsertTFace(const OzmBrepTFacePtr& pzPos, const OzmBrepTFacePtr& pzTFace);
    void AddTFace(const OzmBrepTFacePtr& pzTFace);
    void RemoveTFace(const OzmBrepTFacePtr& pzTFace);
    void RemoveAllTFace();
    bool IsSetTFace(const OzmBrepTFacePtr& pzTFace) const;
    void SetFirstTFaceAsRing(const OzmBrepTFacePtr& pzTFace);

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepShell();
    ~OzmBrepShell() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_SHELL; }
    void OnDeleteElement() override;

private:
    OzmBrepRelations::VolumeShells::PairRUH m_zVolumeRUH;
    OzmBrepRelations::ShellTFaces m_zTFacesRUH;
    BackNetRUH m_zBackNetRUH;
    // All three flags start at -1 because zero is already an answer: open for this one, false for
    // the other two.
    OzmShellOpenCloseFlag m_eOpenCloseFlag = OZM_SHELL_UNKNOWN;
    OzmTernaryFlag m_eOuterShellFlag = OZM_TERNARY_UNKNOWN;
    OzmTernaryFlag m_eSingleIslandFlag = OZM_TERNARY_UNKNOWN;
};

}  // namespace ozn
