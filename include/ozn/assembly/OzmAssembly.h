#pragma once

#include <string>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/relation/OzmRUH1ToN.h"

namespace ozn {

struct OzmRUHObserverForUbrBackNet;

/// A node of the assembly graph, which describes the structure of the occurrence trees a second time: assemblies hold
/// assembly instances, and each of those places an assembly or a body.
///
/// While the plug-in has the structure maintained, the link that completes an instance creates its occurrence
/// instance, and taking away either link deletes that again.
///
/// To use the graph, add classOzmAsmInst, classOzmAssembly and classOzmBody to the class table, and give the
/// occurrence side a plug-in that allows the pairings: the default one silently refuses them. The model does not hold
/// the graph. Keep the top assemblies, whose release deletes their occurrence instances, and store them as further
/// roots of the archive, from the bottom up: a root that an earlier root holds reads back as null. No assembly may hold
/// itself: adding an instance that would close such a ring throws, and a document in which one does is refused as
/// damaged.
class OZN_API OzmAssembly : public OzmElement {
    OZM_DECLARE_CLASS(OzmAssembly, OzmElement);

public:
    using ChildAsmInstRUH =
        OzmRUH1ToN<OzmSmartPtr<OzmAssembly, 0>, OzmSmartPtr<OzmAsmInst, 1>, OzmRUHObserverForUbrBackNet>;
    using ParentAsmInstRUH =
        OzmRUH1ToN<OzmSmartPtr<OzmAssembly, 1>, OzmSmartPtr<OzmAsmInst, 0>, OzmRUHObserverForUbrBackNet>;

    /// The instances placed in this assembly, which it keeps alive. An add that fails takes its link back again, and
    /// leaves the occurrence side as it was. A removal, like a deletion, goes to its end once it has changed anything:
    /// what it then cannot record costs the undo history.
    ChildAsmInstRUH::Readable GetChildAsmInstList() const { return m_zChildAsmInstsRUH.GetReadable(); }
    bool IsSetChildAsmInst(const OzmAsmInstPtr& pzChildAsmInst) const;
    void AddChildAsmInst(const OzmAsmInstPtr& pzChildAsmInst);
    void RemoveChildAsmInst(const OzmAsmInstPtr& pzChildAsmInst);
    void RemoveAllChildAsmInst();

    /// The instances that place this assembly, and keep it alive. Deleting the assembly removes them.
    ParentAsmInstRUH::Readable GetParentAsmInstList() const { return m_zParentAsmInstsRUH.GetReadable(); }
    bool IsSetParentAsmInst(const OzmAsmInstPtr& pzParentAsmInst) const;
    void AddParentAsmInst(const OzmAsmInstPtr& pzParentAsmInst);
    void RemoveParentAsmInst(const OzmAsmInstPtr& pzParentAsmInst);
    void RemoveAllParentAsmInst();

    /// Replaces the pairing; null only ends it.
    void SetPairOccurrence(OzmOccurrencePtr pzOccurrence);
    /// These three give null while the assembly is not paired.
    ///@{
    OzmOccurrencePtr GetPairOccurrence() const;
    OzmComponentPtr GetAssemblyComponent() const;
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    ///@}

    /// The name is that of the component, without which both fail. The empty text removes it.
    void SetAssemblyName(const std::string& strName);
    bool GetAssemblyName(std::string* pstrName) const;

    /// The application's own pointer: neither stored nor undone nor freed.
    void* GetRyl2Assembly() const { return m_pRyl2Assembly; }
    void SetRyl2Assembly(void* pRyl2Assembly) { m_pRyl2Assembly = pRyl2Assembly; }

    bool IsDeletedObject() const override;
    void SerializeRelations(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;

protected:
    OzmAssembly();
    ~OzmAssembly() override;

    void OnFinalize() override;
    void OnDeleteElement() override;
    _tag_TQ_ELMTYP GetRyl2ElementType() override;

private:
    friend class OzmBody;

    /// Does nothing for an incomplete instance. The instance's properties move to the occurrence instance.
    static void CreateOccurrenceInstance(const OzmAsmInstPtr& pzAsmInst);
    /// Does nothing for an instance that is not paired. The properties come back.
    static void DeleteOccurrenceInstance(const OzmAsmInstPtr& pzAsmInst);

    ChildAsmInstRUH& GetChildAsmInstRUHList() { return m_zChildAsmInstsRUH; }
    ParentAsmInstRUH& GetParentAsmInstRUHList() { return m_zParentAsmInstsRUH; }
    void OnHandOverTo(OzmObject& zSuccessor) override;

    ChildAsmInstRUH m_zChildAsmInstsRUH;
    ParentAsmInstRUH m_zParentAsmInstsRUH;
    void* m_pRyl2Assembly = nullptr;
};

/// Null for null, and for an occurrence that is not paired.
OZN_API OzmAssemblyPtr OzaGetOzmAssemblyRelatedToOccurrence(const OzmOccurrencePtr& pzOccurrence);

}  // namespace ozn
