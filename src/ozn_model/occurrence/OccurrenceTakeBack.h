#pragma once

#include <vector>

#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"

// Taking back the members that a failed edit of occurrences made.
namespace ozn {

struct OzmOccTree::MemberEnds {
    OzmOccTreeScopePtr pzScope;
    /// The last member of each list, or null for a list that was empty.
    OzmOccTreeScope::OccurrenceRUH::PairRUH* pLastOcc = nullptr;
    OzmOccTreeScope::OccInstRUH::PairRUH* pLastOccInst = nullptr;
};

}  // namespace ozn
