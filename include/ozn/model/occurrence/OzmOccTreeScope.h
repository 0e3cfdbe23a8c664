#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/occurrence/OzmOccurrence.h"

namespace ozn {

/// What an occurrence tree holds: all its occurrences and instances, which it numbers and keeps alive.
/// OzmOccTree describes the operations of the same names.
class OZN_API OzmOccTreeScope : public OzmElementOwnerScope {
    OZM_DECLARE_CLASS(OzmOccTreeScope, OzmElementOwnerScope);

public:
    using OccurrenceRUH = OzmRUH1ToN<OzmSmartPtr<OzmOccTreeScope, 0>, OzmSmartPtr<OzmOccurrence, 1>>;
    using OccInstRUH = OzmRUH1ToN<OzmSmartPtr<OzmOccTreeScope, 0>, OzmSmartPtr<OzmOccInst, 1>>;

    OzmOccTreePtr GetOwnerOccTree() const;
    std::int32_t IncreaseOccId();
    std::int32_t IncreaseOccInstId();

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmOccTreeScope();
    ~OzmOccTreeScope() override;

    OzmElementOwnerPtr OnGetOwnerElement() const override;
    void OnDeleteElement() override;

    OzmOccurrencePtr GetRootOccurrence();
    void SetRootOccurrence(const OzmOccurrencePtr& pzRoot);
    OzmOccurrencePtr CreateRootOccurrence(OzmOccurrence::UsingOccurrenceRUH* pzUsers);
    OzmOccurrencePtr CreateOccurrence(const OzmOccurrencePtr& pzBase);
    OzmOccInstPtr CreateOccInst(const OzmOccInstPtr& pzBase);
    OzmAssyElementPtr CreateAssyElement(const OzmOccurrencePtr& pzOccurrence, const OzmElementAliasPtr& pzAlias);

private:
    friend class OzmOccTree;
    friend struct OzmOccTreeScopeAccess;

    void LinkRoot(OzmOccurrence& zRoot);
    /// Deletes the instances in other trees that place this tree, also when there is no memory to list them first.
    static void DeletePlacingInstances(OzmOccurrence& zRoot);

    OzmRUH1To1<OzmSmartPtr<OzmOccTreeScope, 1>, OzmSmartPtr<OzmOccTree, 0>> m_zOwnerRUH;
    OzmRUH1To1<OzmSmartPtr<OzmOccTreeScope, 0>, OzmSmartPtr<OzmOccurrence, 1>> m_zRootRUH;
    OccurrenceRUH m_zOccurrencesRUH;
    OccInstRUH m_zOccInstsRUH;
    std::int32_t m_iLastOccId = 0;
    std::int32_t m_iLastOccInstId = 0;
};

}  // namespace ozn
