#pragma once

#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/archive/OzmSymbolDefinable.h"
#include "ozn/model/component/OzmComponentScope.h"
#include "ozn/model/component/OzmComponentType.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/element/OzmModel.h"

namespace ozn {

/// The definition of one part or assembly. The model makes, numbers and holds it; archives name it "Component:<id>".
///
/// OzmComponentScope describes the operations of the same names. Each of them makes the scope if it is missing.
class OZN_API OzmComponent : public OzmElementOwner, public OzmSymbolDefinable {
    OZM_DECLARE_CLASS(OzmComponent, OzmElementOwner);

public:
    OzmComponentType GetType() const { return m_eType; }
    void SetComponentTypeForInternaluse(OzmComponentType eType);
    /// 0 for the model's own component; -1 for a deleted one.
    std::int32_t GetComponentID() const { return m_iComponentId; }
    bool IsDeletedObject() const override { return m_iComponentId < 0; }

    /// The application's own pointer: neither stored nor undone nor freed.
    void* GetRyl2Pointer() const { return m_pRyl2Pointer; }
    void SetRyl2Pointer(void* pRyl2Pointer) { m_pRyl2Pointer = pRyl2Pointer; }

    OzmComponentScope::CompRepRUH::Readable GetCompRepList();
    /// Null when there is none.
    OzmCompRepPtr GetFirstCompRep();
    void AddRepresentation(const OzmCompRepPtr& pzRep);
    std::int32_t IncreaseCompRepId();

    OzmComponentScope::OccTreeRUH::Readable GetOccTreeList();
    /// Null when there is none.
    OzmOccTreePtr GetFirstOccTree();
    OzmOccTreePtr CreateOccTree(const OzmCompRepPtr& pzRep);
    OzmOccTreePtr CreateOccTree() { return CreateOccTree(nullptr); }
    void ImmigrateOccTree(const OzmOccTreePtr& pzOccTree, const OzmCompRepCloningPolicy* pzCloningPolicy,
                          OzmComponentScope::AliasMap* pzAliasMap);
    std::int32_t IncreaseOccTreeId();
    OzmOccTreePtr GetCurrentOccTree();
    void SetCurrentOccTree(const OzmOccTreePtr& pzOccTree);

    /// Together they number the aliases 1, 2, 3 again; see OzmElementOwnerScope.
    void RefreshElementAliasListForNoxInternalUse(std::vector<OzmElementAliasPtr>* pzAliases);
    void RestoreElementAliasListForNoxInternalUse(const std::vector<OzmElementAliasPtr>& zAliases);
    static std::int32_t LookupNewAliasId(const OzmComponentScope::AliasMap& zMap, const OzmCompRepPtr& pzOldUsedRep,
                                         const OzmCompRepPtr& pzNewUsedRep, std::int32_t iIndex) {
        return OzmComponentScope::LookupNewAliasId(zMap, pzOldUsedRep, pzNewUsedRep, iIndex);
    }

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmComponent();
    ~OzmComponent() override;

    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    OzmElementOwnerScopePtr OnGetChildScope() override;
    void OnDeleteElement() override;
    /// True: a component is in no scope, so it cannot have an alias.
    bool OnIsLinkToAttrUseDirectly() const override;
    void OnHandOverTo(OzmObject& zSuccessor) override;

    SymbolType OnGetSymbolType() const override;
    OzuString OnGetSymbolPostfix(std::int32_t iId) const override;
    OzuString OnGetSymbolPostfix() const override;

private:
    friend class OzmModel;
    friend struct OzmAssemblyAccess;

    OzmComponentScopePtr GetComponentScope();
    void SetComponentID(std::int32_t iId);

    OzmComponentType m_eType = OZM_COMPONENT_TYPE_UNKNOWN;
    std::int32_t m_iComponentId = -1;
    void* m_pRyl2Pointer = nullptr;

    OzmModel::ComponentRUH::PairRUH m_zOwnerModelRUH;
    OzmComponentScope::OwnerRUH::PairRUH m_zChildScopeRUH;
};

}  // namespace ozn
