#pragma once

#include <string>

#include "ozn/model/element/OzmElement.h"
#include "ozn/model/session/OzmModelSession.h"

namespace ozn {

/// One kind of link between the occurrence side, which is the master of the generic relation, and the assembly graph.
/// Each end has one partner at most; finding more fails with the text given for it.
struct Pairing {
    int (OzmModelSession::*pfnGetMeaningCode)();
    const char* pszOneMaster;
    const char* pszOneSlave;

    /// Both give null also once the session has ended.
    OzmElementPtr FindMaster(const OzmElement& zSlave) const;
    OzmElementPtr FindSlave(const OzmElement& zMaster) const;

    /// Ends the slave's pairing, and makes a new one unless the master is null or its plug-in refuses.
    void Replace(const OzmElementPtr& pzMaster, OzmElement& zSlave) const;
    /// Ends all the slave's pairings.
    void RemoveAll(OzmElement& zSlave) const;

private:
    int GetMeaningCode(const OzmElement& zElement) const;
    OzmElementPtr FindPartner(const OzmElement& zElement, bool bOfMaster) const;
};

/// The empty text removes the name.
void SetElementName(OzmElement& zElement, const std::string& strName);
bool GetElementName(const OzmElement& zElement, std::string* pstrName);

}  // namespace ozn
