#pragma once

#include "ozn/model/polygon/OzmTriangleSetSection.h"

namespace ozn {

/// The private side of a mesh section's element, for the library's own readers.
struct OzmTriangleSetSectionAccess {
    /// The volume whose triangle set holds the element by one counted reference, or null when no volume's set does.
    static OzmPolygonVolume* FindHoldingVolume(const OzmTriangleSetSection& zSection) {
        return zSection.FindHoldingVolume();
    }
};

}  // namespace ozn
