#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmAliasPath.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/relation/OzmRUH1ToN.h"

namespace ozn {

class OzmAliasPath;

/// Everything that an element owner holds. This base has what all owners have, and keeps it alive: attributes, aliases,
/// references to other owners' elements, and extra elements.
class OZN_API OzmElementOwnerScope : public OzmObject {
    OZM_DECLARE_ABSTRACT_CLASS(OzmElementOwnerScope, OzmObject);

public:
    /// Also drops the scope's table of its aliases.
    struct OZN_API AliasObserver : OzmDefaultRUHObserver {
        using OzmDefaultRUHObserver::OnPreChange;
        static void OnPreChange(OzmElementOwnerScope* pScope);
    };

    /// The item of each ring has its `PairRUH` as the member `m_zOwnerScopeRUH`.
    template <class Item, class Observer = OzmDefaultRUHObserver>
    using RingOf = OzmRUH1ToN<OzmSmartPtr<OzmElementOwnerScope, 0>, OzmSmartPtr<Item, 1>, Observer>;
    using AttributeRUH = RingOf<OzmAttribute>;
    using AliasRUH = RingOf<OzmElementAlias, AliasObserver>;
    using ImportedElementRUH = RingOf<OzmImportedElementBase>;
    using ExtraElementRUH = RingOf<OzmExtraElement>;

    OzmElementOwnerPtr GetOwnerElement() const { return OnGetOwnerElement(); }

    AttributeRUH::Readable GetAttributeList() const { return m_zAttributesRUH.GetReadable(); }
    AliasRUH::Readable GetElementAliasList() const { return m_zAliasesRUH.GetReadable(); }
    ImportedElementRUH::Readable GetImportedElementBaseList() const { return m_zImportedElementsRUH.GetReadable(); }
    ExtraElementRUH::Readable GetExtraElementList() const { return m_zExtraElementsRUH.GetReadable(); }

    /// The attribute gets the next id, even if it is listed already; it then keeps its place.
    void AddAttribute(const OzmAttributePtr& pzAttribute);
    /// The same, before `pzPosAttribute` (null: at the end).
    void InsertAttribute(const OzmAttributePtr& pzPosAttribute, const OzmAttributePtr& pzInsertedAttribute);
    /// Numbers the attributes that have no id.
    void SetAttributeIdForSerialize();

    /// Indices count up from 1.
    std::uint64_t MakeNewAliasIndex();
    /// Null when there is none.
    OzmElementAliasPtr LookupElementAliasById(std::uint64_t nIndex) const;
    /// The element's former alias loses it.
    OzmElementAliasPtr CreateElementAlias(const OzmElementPtr& pzElement);
    /// The index must be free; 0 asks for the next one.
    OzmElementAliasPtr CreateElementAliasWithSpecifiedIndex(std::uint64_t nIndex, const OzmElementPtr& pzElement);

    /// Whether any reference is bound to an alias of this scope.
    bool HasReferredAlias() const;
    /// Drops the aliases. Their references keep the paths, and wait at the scope's owner.
    void UnloadAllAlias();
    /// What UnloadAllAlias needs, made before its first change: each reference bound to an alias, with a path of its
    /// own to that alias, which it takes over.
    struct AliasUnloading {
        struct Unbinding {
            OzmImportedElementBasePtr pzReference;
            OzmAliasPath zPath;
        };
        std::vector<Unbinding> zUnbindings;
        bool bMade = false;
    };
    /// Records all that unloading the aliases changes and makes what it needs; nothing changes yet.
    AliasUnloading PrepareToUnloadAllAlias();
    /// As UnloadAllAlias, with what was prepared, while the aliases are still those that it saw; needs no memory. It
    /// uses up the paths.
    void UnloadAllAlias(AliasUnloading& zPrepared);
    /// For each alias that has references and whose element has a counterpart, adds its index and that of the
    /// counterpart's alias, which is made if need be.
    void CreateAliasIdMapForReference(const OzmElementMap& zElementMap,
                                      std::map<std::uint64_t, std::uint64_t>* pzIdMap) const;

    OzmImportedElementPtr CreateImportedElement(const OzmElementAliasPtr& pzAlias);
    /// A reference that waits for its alias to be loaded.
    OzmImportedElementPtr CreateImportedElement(const OzmAliasPath& zAliasPath);

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmElementOwnerScope();
    ~OzmElementOwnerScope() override;

    virtual OzmElementOwnerPtr OnGetOwnerElement() const = 0;
    /// Deletes attributes, aliases and references, and starts both numberings again. The extra elements stay.
    /// A derived scope deletes its own contents first.
    virtual void OnDeleteElement();
    /// False for a scope that calls SerializeExtraElementRelation at a place of its own.
    virtual bool IsSerializeExtraElementRelationInElementOwnerScope() const;

    void DeleteElement();
    void AddImportedElement(const OzmImportedElementBasePtr& pzElement);
    void AddExtraElement(const OzmExtraElementPtr& pzElement);
    /// An assembly element when there is an occurrence, else a plain reference.
    OzmImportedElementBasePtr CreateElementReference(const OzmOccurrencePtr& pzOccurrence,
                                                     const OzmElementAliasPtr& pzAlias);
    OzmImportedElementBasePtr CreateElementReference(const OzmOccurrencePtr& pzOccurrence,
                                                     const OzmAliasPath& zAliasPath);
    void TransformElementOwnerScope(double dZeroTol, const double* adMatrix);
    void SerializeExtraElementRelation(OzmArchive& ar);

    /// Moves the source's references, attributes and extra elements here, with their aliases. Attributes get new ids.
    void MoveAllElementsInElementOwnerFrom(const OzmElementOwnerScopePtr& pzSource);
    /// Replaces those of the source's aliases whose elements are now in this scope. Their references follow.
    void TakeOverAliasesFrom(const OzmElementOwnerScopePtr& pzSource);
    /// Takes all aliases out into `pzAliases`, or without one deletes them. The indices start again.
    void RefreshElementAliasListForNoxInternalUse(std::vector<OzmElementAliasPtr>* pzAliases);
    /// Gives each alias the next index, and lists it again unless its element is gone.
    /// The elements' assigned indices stay as they are.
    void RestoreElementAliasListForNoxInternalUse(const std::vector<OzmElementAliasPtr>& zAliases);

private:
    friend class OzmCompRep;
    friend class OzmComponent;
    friend class OzmElementAlias;
    friend class OzmElementOwner;
    friend class OzmModel;
    friend class OzmOccTree;

    struct AliasTable;

    /// An alias of another scope whose element comes here, and the alias that will replace it.
    struct ComingAlias {
        OzmElementAliasPtr pzOld;
        OzmElementAliasPtr pzNew;  ///< Unlisted until it takes the old one's place.
        OzmElementPtr pzElement;
        std::vector<OzmImportedElementBasePtr> zReferences;  ///< Bound to the old alias.
    };
    /// Makes ready what taking over the source's aliases needs once their elements have come here: the aliases to
    /// replace, the references bound to them and the new aliases, with room for their indices. It picks the aliases of
    /// the elements in `pzComing` (sorted), or, with null, every alias whose element the source holds. Nothing changes
    /// yet. With `bRecord` it records each old alias, its element and its references as it makes the new alias;
    /// without, the caller records what will change.
    std::vector<ComingAlias> PrepareComingAliases(const OzmElementOwnerScope& zSource,
                                                  const std::vector<const OzmElement*>* pzComing, bool bRecord);
    /// As TakeOverAliasesFrom, with the aliases made in advance: replaces each one whose element is here now. Those
    /// left over stay for a later call.
    void TakeOverPreparedAliases(const OzmElementOwnerScope& zSource, std::vector<ComingAlias>& zAliases);
    /// What taking over a source's references, attributes, extra elements and aliases needs, made before the first
    /// change, so that the taking itself cannot run out of memory.
    struct TakeOver {
        OzmElementOwnerScopePtr pzSource;
        std::vector<OzmImportedElementBasePtr> zReferences;
        std::vector<OzmAttributePtr> zAttributes;
        std::vector<OzmExtraElementPtr> zExtras;
        std::vector<ComingAlias> zAliases;
    };
    /// Records the source, this scope and what they hold, and makes the lists and the new aliases.
    TakeOver PrepareTakeOver(const OzmElementOwnerScopePtr& pzSource);
    /// As MoveAllElementsInElementOwnerFrom, without taking the aliases.
    void TakeOverItems(const TakeOver& zTakeOver);
    /// Lists a new alias for the element under the index (0 for the next one). Needs no memory once the alias, this
    /// scope, the element and its former alias are recorded.
    void InstallElementAlias(const OzmElementAliasPtr& pzAlias, std::uint64_t nIndex, const OzmElementPtr& pzElement);

    void NumberAttribute(OzmAttribute& zAttribute);
    /// Takes an attribute out of this scope without deleting it, for another scope to add.
    void ReleaseAttribute(const OzmAttributePtr& pzAttribute);
    void ForgetAliasTable() const;
    /// Takes out again the alias that an edit made here for the element before it failed, and gives the element back
    /// the index it had been assigned. Needs no memory.
    void TakeBackNewAlias(OzmElement& zElement, std::uint64_t nFormerIndex) noexcept;

    /// Made by the first lookup in a long list, and not stored. It is declared first, to outlive the rings.
    mutable std::unique_ptr<AliasTable> m_pzAliasTable;
    std::uint64_t m_nNextAliasIndex = 1;
    std::int32_t m_iLastAttributeId = 0;

    AttributeRUH m_zAttributesRUH;
    AliasRUH m_zAliasesRUH;
    ImportedElementRUH m_zImportedElementsRUH;
    ExtraElementRUH m_zExtraElementsRUH;
};

}  // namespace ozn
