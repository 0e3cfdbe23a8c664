#pragma once

#include "ozn/model/brep/topology/OzmBrepCommon.h"
#include "ozn/utility/core/OzuRefCountPtr.h"

namespace ozn {

/// The base of what an application hangs on a volume to speed up its searches. The library only keeps it alive.
class VbtBspTreeHolder : public OzuRefCountPointeeBase {};

/// The top of a solid or sheet body. Deleting it deletes its shells and their face uses.
class OZN_API OzmBrepVolume : public OzmCompRepChildElement, public OzmBrepScratchSlots {
    OZM_DECLARE_BACK_NET_CLASS(OzmBrepVolume, OzmCompRepChildElement);

public:
    OzmTernaryFlag GetSolidFlag() const { return m_eSolidFlag; }
    void SetSolidFlag(OzmTernaryFlag eFlag);
    bool IsSolid() const { return m_eSolidFlag == OZM_TERNARY_TRUE; }

    OzmBrepRelations::VolumeShells::Readable GetShellList() const { return m_zShellsRUH.GetReadable(); }
    void InsertShell(const OzmBrepShellPtr& pzPos, const OzmBrepShellPtr& pzShell);
    void AddShell(const OzmBrepShellPtr& pzShell);
    void RemoveShell(const OzmBrepShellPtr& pzShell);
    void RemoveAllShell();
    bool IsSetShell(const OzmBrepShellPtr& pzShell) const;
    void SetFirstShellAsRing(const OzmBrepShellPtr& pzShell);

    OzuRefCountPtr<VbtBspTreeHolder> GetBspTreeHolderForNoxInternalUse() const { return m_pzBspTreeHolder; }
    void SetBspTreeHolderForNoxInternalUse(const OzuRefCountPtr<VbtBspTreeHolder>& pzHolder) {
        m_pzBspTreeHolder = pzHolder;
    }

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmBrepVolume();
    ~OzmBrepVolume() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override { return TQ_ELMTYP_VOLUME; }
    bool OnIsBrepElement() const override { return true; }
    void OnDeleteElement() override;

private:
    OzmBrepRelations::VolumeShells m_zShellsRUH;
    BackNetRUH m_zBackNetRUH;
    OzmTernaryFlag m_eSolidFlag = OZM_TERNARY_UNKNOWN;
    OzuRefCountPtr<VbtBspTreeHolder> m_pzBspTreeHolder;
};

}  // namespace ozn
