#pragma once

#include "ozn/model/occurrence/OzmOccTreeScope.h"

namespace ozn {

/// The private side of a tree's scope, for the library's own readers.
struct OzmOccTreeScopeAccess {
    /// The occurrence in the scope's root slot, or null: unlike GetRootOccurrence, this makes nothing.
    static const OzmOccurrence* FindRootOccurrence(const OzmOccTreeScope& zScope) {
        return zScope.m_zRootRUH.GetRawPair();
    }
};

}  // namespace ozn
