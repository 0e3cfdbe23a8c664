#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmAliasPath.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/object/OzmWeakPtr.h"
#include "ozn/model/relation/OzmLinkedList.h"

namespace ozn {

/// The references that wait for an owner's aliases to be loaded. The list counts nothing and is not stored.
using OzmAliasUnloadedList = OzmLinkedList<OzmElementOwner, OzmImportedElementBase>;

/// An element that owns others: a component, a representation or an occurrence tree.
///
/// What it owns is in its scope, which is made on first use: even a read may create it, and so open an undo step.
/// OzmElementOwnerScope describes the operations of the same names.
class OZN_API OzmElementOwner : public OzmElement, private OzmAliasUnloadedList {
    OZM_DECLARE_ABSTRACT_CLASS(OzmElementOwner, OzmElement);

public:
    OzmElementOwnerScope::AttributeRUH::Readable GetAttributeList();
    OzmElementOwnerScope::AliasRUH::Readable GetElementAliasList();
    OzmElementOwnerScope::ImportedElementRUH::Readable GetImportedElementBaseList();
    OzmElementOwnerScope::ExtraElementRUH::Readable GetExtraElementList();
    void AddExtraElement(const OzmExtraElementPtr& pzElement);

    // ---- Attributes ----

    virtual OzmAttributePtr CreateAttribute();
    void AddAttribute(const OzmAttributePtr& pzAttribute);
    void InsertAttribute(const OzmAttributePtr& pzPosAttribute, const OzmAttributePtr& pzInsertedAttribute);
    /// Null when there is none.
    OzmAttributePtr GetFirstAttribute();
    OzmAttributePtr GetFirstAttributeOfType(_tag_TQ_ATTR_TYPE eType);
    /// Returns their number. `pzAttributes`, if given, is set to them.
    std::int32_t GetAllAttributeOfType(_tag_TQ_ATTR_TYPE eType, std::vector<OzmAttributePtr>* pzAttributes);
    /// Copies the source's attributes with their properties and the references to them. With a map, which receives the
    /// pairs, the copies are also linked to the counterparts of what the originals describe, and listeners are told.
    void CopyAllAttributeFrom(const OzmElementOwnerPtr& pzSource, OzmElementMap* pzOrgToNew);

    // ---- Aliases and references ----

    /// False while the contents are unloaded.
    bool IsAliasLoaded() const { return OnIsAliasLoaded(); }
    OzmElementAliasPtr LookupElementAliasById(std::uint64_t nIndex);
    /// The alias of one of this owner's elements, or null.
    OzmElementAliasPtr LookupElementAliasFor(const OzmElementPtr& pzChildElement) const;
    OzmElementAliasPtr CreateElementAlias(const OzmElementPtr& pzElement);
    OzmElementAliasPtr CreateElementAliasWithSpecifiedIndexForNoxInternalUse(std::uint64_t nIndex,
                                                                             const OzmElementPtr& pzElement);

    OzmImportedElementPtr CreateImportedElement(const OzmElementAliasPtr& pzAlias);
    /// An assembly element when there is an occurrence, else a plain reference. The alias must be another owner's.
    OzmImportedElementBasePtr CreateElementReference(const OzmOccurrencePtr& pzOccurrence,
                                                     const OzmElementAliasPtr& pzAlias);
    /// The same for an alias that is not loaded.
    OzmImportedElementBasePtr CreateElementReference(const OzmOccurrencePtr& pzOccurrence,
                                                     const OzmAliasPath& zAliasPath);

    /// Has a reference, which must not be waiting elsewhere, bound when this owner's aliases are loaded.
    void AddImportedElementOfReferredUnloadedAlias(const OzmImportedElementBasePtr& pzImportedElement);
    const OzmAliasUnloadedList* GetAliasUnloadedImportedElementBaseList() const { return this; }

    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmElementOwner();
    ~OzmElementOwner() override;

    /// The owner's scope, made on first use.
    virtual OzmElementOwnerScopePtr OnGetChildScope() = 0;
    virtual bool OnIsAliasLoaded() const;
    /// Passes on the waiting references.
    void OnHandOverTo(OzmObject& zSuccessor) override;

    OzmElementOwnerScopePtr GetChildScope() { return OnGetChildScope(); }
    /// Binds the references to `zPath`, and to anything below it, that wait here or at the owners above.
    void PostLoadAlias(const OzmAliasPath& zPath);
    /// The references that PostLoadAlias is about to bind, each with the owner it waits at and its path.
    struct AliasBinding {
        struct Waiting {
            OzmImportedElementBasePtr pzReference;
            OzmElementOwnerPtr pzWaitingAt;
            std::string strIndexPath;
            OzmWeakPtr<OzmElementOwner> pzRoot;
        };
        std::vector<Waiting> zWaiting;
    };
    /// Notes, before PostLoadAlias with the same path, what it will bind; nothing changes.
    AliasBinding PrepareToPostLoadAlias(const OzmAliasPath& zPath);
    /// Has each reference that the binding reached wait again where and as it waited before. Needs no memory, so that
    /// a load that fails later can be taken back; it uses up the paths.
    static void TakeBackPostLoadAlias(AliasBinding& zBinding) noexcept;
    /// For an owner that is being deleted. Its list dies with it; an undo that restores the references has them wait
    /// again.
    void RecordWaitingReferences();
    /// The two passes of CopyAllAttributeFrom. The second is asked of the source.
    ///@{
    void CopyAllAttributeWithoutElementPropertyFrom(const OzmElementOwnerPtr& pzSource, OzmElementMap* pzOrgToNew);
    void CopyAllElementPropertyOfAttributeTo(const OzmElementOwnerPtr& pzTarget, OzmElementMap* pzOrgToNew);
    ///@}

private:
    friend class OzmModel;
};

}  // namespace ozn
