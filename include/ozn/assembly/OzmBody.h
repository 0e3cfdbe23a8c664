#pragma once

#include <string>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/relation/OzmRUH1ToN.h"

namespace ozn {

struct OzmRUHObserverForUbrBackNet;

/// A leaf of the assembly graph. It is paired with a representation, and with the occurrence tree that its instances
/// place. See OzmAssembly for the graph as a whole.
class OZN_API OzmBody : public OzmElement {
    OZM_DECLARE_CLASS(OzmBody, OzmElement);

public:
    using AsmInstRUH = OzmRUH1ToN<OzmSmartPtr<OzmBody, 1>, OzmSmartPtr<OzmAsmInst, 0>, OzmRUHObserverForUbrBackNet>;

    /// The instances that place this body, and keep it alive. Deleting the body removes them.
    AsmInstRUH::Readable GetAsmInstList() const { return m_zAsmInstsRUH.GetReadable(); }
    bool IsSetAsmInst(const OzmAsmInstPtr& pzAsmInst) const;
    void AddAsmInst(const OzmAsmInstPtr& pzAsmInst);
    void RemoveAsmInst(const OzmAsmInstPtr& pzAsmInst);
    void RemoveAllAsmInst();

    /// Replaces the pairing; null only ends it.
    void SetPairCompRep(OzmCompRepPtr pzCompRep);
    OzmCompRepPtr GetPairCompRep() const;
    /// That of the paired representation.
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;

    /// The same for the tree that the occurrence is in.
    void SetPairOccurrence(OzmOccurrencePtr pzOccurrence);
    /// The root of the paired tree, or null.
    OzmOccurrencePtr GetPairOccurrence() const;

    /// The name is that of the representation's component, without which both fail. The empty text removes it.
    void SetBodyName(const std::string& strName);
    bool GetBodyName(std::string* pstrName) const;

    /// The application's own pointer: neither stored nor undone nor freed.
    void* GetRyl2Body() const { return m_pRyl2Body; }
    void SetRyl2Body(void* pRyl2Body) { m_pRyl2Body = pRyl2Body; }

    bool IsDeletedObject() const override;
    void OnPostSerialize(const OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmBody();
    ~OzmBody() override;

    void OnFinalize() override;
    void OnDeleteElement() override;
    _tag_TQ_ELMTYP GetRyl2ElementType() override;

private:
    AsmInstRUH& GetAsmInstRUHList() { return m_zAsmInstsRUH; }
    void OnHandOverTo(OzmObject& zSuccessor) override;

    AsmInstRUH m_zAsmInstsRUH;
    void* m_pRyl2Body = nullptr;
};

/// Both give null for null, and where there is no pairing. The occurrence may be any of the paired tree.
///@{
OZN_API OzmBodyPtr OzaGetOzmBodyRelatedToCompRep(const OzmCompRepPtr& pzCompRep);
OZN_API OzmBodyPtr OzaGetOzmBodyRelatedToOccurrence(const OzmOccurrencePtr& pzOccurrence);
///@}

}  // namespace ozn
