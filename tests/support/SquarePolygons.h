#pragma once

#include <cstdint>

#include "ozn/model/polygon/OzmDefaultPolygonSet.h"

namespace ozn::test {

/// A square of two triangles, with normals, in one group.
inline void FillSquare(OzmDefaultPolygonSet& set) {
    for (const _qh_vec& point : {_qh_vec{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) {
        set.AddVertex(point);
        set.AddVector({0, 0, 1});
    }
    const std::int64_t first[] = {1, 2, 3}, second[] = {1, 3, 4};
    const std::int64_t polygons[] = {set.AddPolygon(3, first, first), set.AddPolygon(3, second, second)};
    set.AddPolygonGroup(2, polygons);
}

}  // namespace ozn::test
