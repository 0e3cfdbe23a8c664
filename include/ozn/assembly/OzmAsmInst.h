#pragma once

#include <string>

#include "ozn/Export.h"
#include "ozn/assembly/OzmAssembly.h"
#include "ozn/assembly/OzmBody.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElement.h"

namespace ozn {

/// Places a child assembly or a body, never both, in a parent assembly. See OzmAssembly for the graph as a whole.
///
/// While it is paired with an occurrence instance, that one has the properties of the placement.
/// Deleting it takes it out of its parent assembly only.
class OZN_API OzmAsmInst : public OzmElement {
    OZM_DECLARE_CLASS(OzmAsmInst, OzmElement);

public:
    /// Null where the link is not set.
    OzmBodyPtr GetBody() const;
    OzmAssemblyPtr GetParentAssembly() const;
    OzmAssemblyPtr GetChildAssembly() const;
    bool IsSetBody() const { return m_zBodyRUH.IsPairSet(); }
    bool IsSetParentAssembly() const { return m_zParentAssemblyRUH.IsPairSet(); }
    bool IsSetChildAssembly() const { return m_zChildAssemblyRUH.IsPairSet(); }

    /// The instances of each list form a ring. A step fails where the link is not set.
    OzmAsmInstPtr GetNextAsmInstInBody() const;
    OzmAsmInstPtr GetPrevAsmInstInBody() const;
    OzmAsmInstPtr GetNextChildAsmInstInParentAssembly() const;
    OzmAsmInstPtr GetPrevChildAsmInstInParentAssembly() const;
    OzmAsmInstPtr GetNextParentAsmInstInChildAssembly() const;
    OzmAsmInstPtr GetPrevParentAsmInstInChildAssembly() const;

    /// Replaces the pairing; null only ends it.
    void SetPairOccInst(OzmOccInstPtr pzOccInst);
    OzmOccInstPtr GetPairOccInst() const;
    /// That of the paired occurrence instance.
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;

    /// The empty text removes the name.
    void SetAsmInstName(const std::string& strName);
    bool GetAsmInstName(std::string* pstrName) const;
    void SetAsmInstMatrix(const double aadMatrix[4][4]);
    /// Without a matrix, gives the identity and answers false.
    bool GetAsmInstMatrix(double aadMatrix[4][4]) const;

    bool IsDeletedObject() const override;
    void SerializeRelations(OzmArchive& ar) override;
    void SerializeSmartPtrs(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;

    /// For a load that is refused: cuts the link to the child assembly, through which the assemblies it read could
    /// hold each other in a ring, so that they go once the reader lets go of them.
    void DropLinksOfRefusedLoadForNoxInternalUse();
    /// For an instance that a refused top object read: cuts its links to the body and to both assemblies, telling no
    /// one, so that the graph it read has nothing left for its finalisers to take apart, which could need memory that
    /// is gone. The reader still holds every object it read, so nothing goes here.
    void CutGraphLinksOfRefusedLoadForNoxInternalUse();

protected:
    OzmAsmInst();
    ~OzmAsmInst() override;

    void OnFinalize() override;
    void OnDeleteElement() override;
    _tag_TQ_ELMTYP GetRyl2ElementType() override;
    bool OnIsLinkToAttrUseDirectly() const override;

private:
    friend class OzmAssembly;
    friend class OzmBody;

    OzmBody::AsmInstRUH::PairRUH m_zBodyRUH;
    OzmAssembly::ChildAsmInstRUH::PairRUH m_zParentAssemblyRUH;
    OzmAssembly::ParentAsmInstRUH::PairRUH m_zChildAssemblyRUH;
};

/// Null for null, and for an occurrence instance that is not paired.
OZN_API OzmAsmInstPtr OzaGetOzmAsmInstRelatedToOccInst(const OzmOccInstPtr& pzOccInst);

}  // namespace ozn
