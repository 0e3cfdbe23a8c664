#pragma once

#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/reference/OzmAssyElement.h"

namespace ozn {

/// The private side of a tree's scope and of its occurrences, for the library's own readers.
struct OzmOccTreeScopeAccess {
    /// The occurrence in the scope's root slot, or null: unlike GetRootOccurrence, this makes nothing.
    static const OzmOccurrence* FindRootOccurrence(const OzmOccTreeScope& zScope) {
        return zScope.m_zRootRUH.GetRawPair();
    }

    /// Calls `take` with each assembly element that names the occurrence, and so holds it by one counted reference.
    /// Allocates nothing.
    template <class Take>
    static void ForEachAssyElementNaming(const OzmOccurrence& zOccurrence, Take take) {
        for (OzmAssyElement* pElement : static_cast<const OzmOccurrence::AssyElementList&>(zOccurrence)) {
            if (pElement->m_pzSpecifyingOcc.Get() == &zOccurrence) take(pElement);
        }
    }
};

}  // namespace ozn
