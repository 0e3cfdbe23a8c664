#pragma once

#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmAliasPath.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmElementOwnerScope.h"

namespace ozn {

/// The number by which other owners refer to an element. It is unique in the scope, which makes and holds the alias,
/// and it survives saving and unloading.
///
/// An alias outlasts its element: it then stands for nothing, or forwards to the aliases of the replacements.
class OZN_API OzmElementAlias : public OzmObject {
    OZM_DECLARE_CLASS(OzmElementAlias, OzmObject);

public:
    using ReferenceRUH = OzmRUH1ToN<OzmSmartPtr<OzmElementAlias, 0>, OzmSmartPtr<OzmImportedElementBase, 0>>;

    std::uint64_t GetIndex() const { return m_nIndex; }
    /// Null for an alias in no scope, which counts as deleted.
    OzmElementOwnerScopePtr GetBelongingScope() const;
    OzmElementOwnerPtr GetElementOwner() const;
    bool IsDeletedObject() const override { return !m_zOwnerScopeRUH.IsPairSet(); }
    /// Deletes the references to the alias too.
    void DeleteElement();
    /// Gives the owners on the way their aliases, where they have none.
    OzmAliasPath GetAliasPath() const;

    /// Null when the alias stands for nothing.
    OzmElementPtr GetRegisteredElement() const;
    /// Appends the registered element, if there is one.
    void Resolve(std::vector<OzmElementPtr>* pzElements) const;
    /// Both sides lose their former partners. Null unregisters.
    void RegisterElement(OzmElement::AliasRUH* pzElementRUH);

    /// The references bound to this alias, in the order of binding.
    ReferenceRUH::Readable GetElementReferenceList() const { return m_zReferencesRUH.GetReadable(); }
    void AddReferringElement(const OzmImportedElementBasePtr& pzImportedElementBase);
    static void ReplaceAliasOfElementReference(const OzmElementAliasPtr& pzOldAlias,
                                               const OzmElementAliasPtr& pzNewAlias);

    bool HasForwardingAlias() const { return !m_zForwardingIndices.empty(); }
    /// Unregisters the element. The aliases must be of the same scope.
    void ForwardTo(const std::vector<OzmElementAliasPtr>& zAliases);
    /// Those that have been deleted since are logged and left out.
    std::vector<OzmElementAliasPtr> GetForwardingAlias() const;

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmElementAlias();
    ~OzmElementAlias() override;

private:
    friend class OzmElementOwnerScope;

    void SetIndex(std::uint64_t nIndex);

    // Before the handles, whose destructors can have this alias recorded.
    std::uint64_t m_nIndex = 0;
    std::vector<std::uint64_t> m_zForwardingIndices;

    OzmElementOwnerScope::AliasRUH::PairRUH m_zOwnerScopeRUH;
    OzmElement::AliasRUH::PairRUH m_zElementRUH;
    ReferenceRUH m_zReferencesRUH;
};

}  // namespace ozn
