#include "ozn_assembly/GraphSupport.h"

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

constexpr char kNameKey[] = "$Name";

int Pairing::GetMeaningCode(const OzmElement& zElement) const {
    const OzmModelSessionPtr pzSession = zElement.GetModelSession();
    OZN_ASSERT(!pzSession.IsNull());
    return (pzSession.Get()->*pfnGetMeaningCode)();
}

OzmElementPtr Pairing::FindPartner(const OzmElement& zElement, bool bOfMaster) const {
    if (!zElement.HasGenericRUHList() || zElement.GetModelSession().IsNull()) return nullptr;
    const int iCode = GetMeaningCode(zElement);
    const OzmReadableGruhList zPartners =
        bOfMaster ? zElement.GetGruhMasterList(iCode) : zElement.GetGruhSlaveList(iCode);
    OZN_REQUIRE(zPartners.size() < 2, bOfMaster ? pszOneSlave : pszOneMaster);
    return zPartners.empty() ? nullptr : *zPartners.begin();
}

OzmElementPtr Pairing::FindMaster(const OzmElement& zSlave) const { return FindPartner(zSlave, false); }

OzmElementPtr Pairing::FindSlave(const OzmElement& zMaster) const { return FindPartner(zMaster, true); }

void Pairing::RequireOnePartnerEach(const OzmElement& zSlave) const {
    if (const OzmElementPtr pzMaster = FindMaster(zSlave)) FindSlave(*pzMaster);
}

void Pairing::Replace(const OzmElementPtr& pzMaster, OzmElement& zSlave) const {
    const int iCode = GetMeaningCode(zSlave);
    if (const OzmElementPtr pzFormer = FindMaster(zSlave)) pzFormer->RemoveGruhPair(&zSlave, iCode);
    if (pzMaster) pzMaster->AddGruhPair(&zSlave, iCode, false, false);
}

void Pairing::RemoveAll(OzmElement& zSlave) const {
    const int iCode = GetMeaningCode(zSlave);
    if (!zSlave.GetGruhSlaveList(iCode).empty()) zSlave.RemoveAllSlaveGruhPairByMeaningCode(iCode);
}

void SetElementName(OzmElement& zElement, const std::string& strName) {
    if (strName.empty()) {
        zElement.RemoveProperty(kNameKey);
    } else {
        zElement.SetTextProperty(kNameKey, strName);
    }
}

bool GetElementName(const OzmElement& zElement, std::string* pstrName) {
    return zElement.GetTextProperty(kNameKey, pstrName);
}

}  // namespace ozn
