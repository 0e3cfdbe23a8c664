#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ozn/model/relation/OzmGenericRUHList.h"

namespace ozn {

/// Lists, hooks and relations made in advance, for work that must not run out of memory once it has begun: an undo
/// step reads its relations back after it has handed the objects' other links over to their new instances.
///
/// Taking from an empty store makes a new one, which may fail as ever.
class OzmGenericRUHListSpares {
public:
    /// Throws when memory is short; what was made stays for the next try.
    void Prepare(std::uint64_t nLists, std::uint64_t nHooks, std::uint64_t nRelations);

    /// The element's list, given from the store if it has none yet.
    static OzmGenericRUHList* PrepareList(OzmElement& zElement, OzmGenericRUHListSpares* pzSpares);
    OzmGenericRUHListRelationHook* TakeHook(std::int32_t iCode);
    OzmGenericRUHListRelation* TakeRelation(bool bIncRefForMaster, bool bIncRefForSlave);

private:
    std::vector<std::unique_ptr<OzmGenericRUHList>> m_zLists;
    std::vector<std::unique_ptr<OzmGenericRUHListRelationHook>> m_zHooks;
    std::vector<std::unique_ptr<OzmGenericRUHListRelation>> m_zRelations;
};

}  // namespace ozn
