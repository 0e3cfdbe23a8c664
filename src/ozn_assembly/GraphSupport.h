#pragma once

#include <string>

#include "ozn/model/archive/OzmArchive.h"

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
    /// Fails, with the text of the end that has more, when the slave or its master has more than one partner: for a
    /// document that has just been read, whose getters would fail on it later.
    void RequireOnePartnerEach(const OzmElement& zSlave) const;

private:
    int GetMeaningCode(const OzmElement& zElement) const;
    OzmElementPtr FindPartner(const OzmElement& zElement, bool bOfMaster) const;
};

/// Notes an assembly or an assembly instance that the document being read has just brought in. The archive checks
/// them when the top object that brought them in is read, with `RefuseAssembliesHoldingThemselves`, and forgets them
/// either way.
void NoteGraphNodeRead(const OzmArchive& ar, OzmElement& zNode);

/// Refuses the document as damaged when the assemblies and instances noted for `ar` let an assembly hold itself,
/// after cutting each link that closes such a ring, which would otherwise keep its members alive. Costs nothing when
/// nothing was noted, and one walk down the graph from what was noted otherwise.
void RefuseAssembliesHoldingThemselves(const OzmArchive& ar);

/// Forgets what was noted for `ar`, for a load that fails.
void ForgetGraphNodesRead(const OzmArchive& ar) noexcept;

/// The empty text removes the name.
void SetElementName(OzmElement& zElement, const std::string& strName);
bool GetElementName(const OzmElement& zElement, std::string* pstrName);

}  // namespace ozn
