#pragma once

#include <cstdint>
#include <map>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/object/OzmWeakPtr.h"
#include "ozn/model/relation/OzmRUH1To1.h"

namespace ozn {

class OzmCompRepCloningPolicy;

/// What a component holds: its representations and occurrence trees, each kind numbered from 1.
class OZN_API OzmComponentScope : public OzmElementOwnerScope {
    OZM_DECLARE_CLASS(OzmComponentScope, OzmElementOwnerScope);

public:
    using OwnerRUH = OzmRUH1To1<OzmSmartPtr<OzmComponentScope, 1>, OzmSmartPtr<OzmComponent, 0>>;
    /// The item of each ring has its `PairRUH` as the member `m_zOwnerScopeRUH`.
    using OccTreeRUH = OzmRUH1ToN<OzmSmartPtr<OzmComponentScope, 0>, OzmSmartPtr<OzmOccTree, 1>>;
    using CompRepRUH = OzmRUH1ToN<OzmSmartPtr<OzmComponentScope, 0>, OzmSmartPtr<OzmCompRep, 1>>;

    /// An alias of a representation that was cloned.
    struct AliasMapSource {
        OzmCompRepPtr m_pzOrgRep;
        OzmCompRepPtr m_pzNewRep;
        std::int32_t m_iIndex = 0;
    };
    struct OZN_API AliasMapSourceComparator {
        bool operator()(const AliasMapSource& zLeft, const AliasMapSource& zRight) const;
    };
    /// Leads to the index of the corresponding alias in the clone. Only the low 32 bits of an index are kept.
    using AliasMap = std::map<AliasMapSource, std::int32_t, AliasMapSourceComparator>;

    /// Null once the scope has been deleted.
    OzmComponentPtr GetOwnerComponent() const;

    std::int32_t IncreaseCompRepId();
    std::int32_t IncreaseOccTreeId();

    /// The representation leaves its former component. It gets the next id even if it is listed here already.
    void AddRepresentation(const OzmCompRepPtr& pzRep);
    /// The root occurrence of the tree uses `pzRep`, if given.
    OzmOccTreePtr CreateOccTree(const OzmCompRepPtr& pzRep);

    /// Takes a tree from another component of the same session, and deletes the references to the tree itself. The
    /// root's representation and those equal to it come along; if anything else uses one of them, they are cloned
    /// instead, and `pzAliasMap`, if given, learns the new indices of the root representation's referred aliases.
    void ImmigrateOccTree(const OzmOccTreePtr& pzOccTree, const OzmCompRepCloningPolicy* pzCloningPolicy,
                          AliasMap* pzAliasMap);

    /// The choice is neither stored nor undone. Without one, or once that tree is deleted, the first tree is current.
    OzmOccTreePtr GetCurrentOccTree();
    void SetCurrentOccTree(const OzmOccTreePtr& pzOccTree);

    /// -1 when the map has no such alias.
    static std::int32_t LookupNewAliasId(const AliasMap& zMap, const OzmCompRepPtr& pzOldUsedRep,
                                         const OzmCompRepPtr& pzNewUsedRep, std::int32_t iIndex);

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;

protected:
    OzmComponentScope();
    ~OzmComponentScope() override;

    OzmElementOwnerPtr OnGetOwnerElement() const override;
    void OnDeleteElement() override;

    CompRepRUH::Readable GetCompRepList() const { return m_zCompRepsRUH.GetReadable(); }
    OccTreeRUH::Readable GetOccTreeList() const { return m_zOccTreesRUH.GetReadable(); }

    /// Adds the pairs of old and new alias indices to `pzAliasMap`, if given. Its present entries stay.
    static void BuildAliasMap(const OzmCompRepPtr& pzOrgRep, const OzmCompRepPtr& pzNewRep,
                              const std::map<std::uint64_t, std::uint64_t>* pzReferredIdMap, AliasMap* pzAliasMap);

private:
    friend class OzmComponent;
    friend class OzmModel;

    void OnHandOverTo(OzmObject& zSuccessor) override;
    /// Before a document holds us: each representation and tree that a reference leads into needs an alias here for
    /// the reference's path, and the alias must be made before the scope is written.
    void PrepareAliasesOfReferredOwners();
    /// Sets the field and tells nobody.
    void StoreCurrentOccTree(const OzmOccTreePtr& pzOccTree) { m_pzCurrentOccTree = pzOccTree; }

    OzmWeakPtr<OzmOccTree> m_pzCurrentOccTree;
    std::int32_t m_iLastCompRepId = 0;
    std::int32_t m_iLastOccTreeId = 0;

    OwnerRUH m_zOwnerRUH;
    OccTreeRUH m_zOccTreesRUH;
    CompRepRUH m_zCompRepsRUH;
};

}  // namespace ozn
