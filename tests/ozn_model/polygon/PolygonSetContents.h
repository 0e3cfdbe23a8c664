#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ozn/model/polygon/OzmDefaultPolygonSet.h"

namespace ozn::test {

using Indices = std::vector<std::int64_t>;
using Xyz = std::array<double, 3>;

/// The answer of an index-list operation; `args` are those before the array.
template <class Query, class... Args>
Indices ListOf(const OzmPolygonSet& set, Query query, Args... args) {
    Indices list((set.*query)(args..., 0, nullptr));
    (set.*query)(args..., list.size(), list.data());
    return list;
}

inline Xyz ToXyz(const _qh_vec& v) { return {v.x, v.y, v.z}; }

/// All that the interface tells of a set that numbers from 1, but for its data type.
struct PolygonSetContents {
    explicit PolygonSetContents(const OzmPolygonSet& set) : mode(set.GetNormalVectorMode()) {
        using Set = OzmPolygonSet;
        for (const auto i : ListOf(set, &Set::GetAllVertexIndex)) vertices.push_back(ToXyz(set.GetVertexCoord(i)));
        for (const auto i : ListOf(set, &Set::GetAllVectorIndex)) vectors.push_back(ToXyz(set.GetVector(i)));
        for (const auto p : ListOf(set, &Set::GetAllPolygonIndex)) {
            auto& loops = polygons.emplace_back();
            for (const auto l : ListOf(set, &Set::GetAllLoopIndexInPolygon, p)) {
                Indices& loop = loops.emplace_back();
                for (const auto t : ListOf(set, &Set::GetAllTVertexIndexInLoop, p, l)) {
                    loop.push_back(set.GetTVertexVertexIndex(p, l, t));
                    if (mode != OZM_NORM_VEC_MODE_NONE)
                        cornerVectors.push_back(set.GetTVertexNormalVectorIndex(p, l, t));
                }
            }
        }
        for (const auto i : ListOf(set, &Set::GetAllPolygonGroupIndex))
            groups.push_back(ListOf(set, &Set::GetAllPolygonIndexInPolygonGroup, i));
        for (const auto i : ListOf(set, &Set::GetAllTriStripIndex))
            strips.push_back(ListOf(set, &Set::GetTriStripPolygon, i));
        for (const auto i : ListOf(set, &Set::GetAllTriFanIndex))
            fans.push_back(ListOf(set, &Set::GetTriFanPolygon, i));
    }

    bool operator==(const PolygonSetContents&) const = default;

    OzmPolygonSetNormalVectorMode mode;
    std::vector<Xyz> vertices, vectors;
    std::vector<std::vector<Indices>> polygons;  ///< The vertices of each loop.
    Indices cornerVectors;
    std::vector<Indices> groups, strips, fans;
};

/// Vertex i lies at (i, i * i, 0). Unless the mode has no normals, vector i is (0, 0, i).
inline void AddSamplePoints(OzmDefaultPolygonSet& set, int count) {
    for (double i = 1; i <= count; ++i) {
        set.AddVertex({i, i * i, 0});
        if (set.GetNormalVectorMode() != OZM_NORM_VEC_MODE_NONE) set.AddVector({0, 0, i});
    }
}

inline std::int64_t AddPolygon(OzmDefaultPolygonSet& set, const Indices& corners) {
    return set.AddPolygon(corners.size(), corners.data(), corners.data());
}

inline std::int64_t AddHole(OzmDefaultPolygonSet& set, const Indices& corners) {
    return set.AddInnerLoopToLastPolygon(corners.size(), corners.data(), corners.data());
}

/// A quarter turn about z, twice the size, then a move by (10, 20, 30).
inline constexpr double kTurnScaleMove[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1};

}  // namespace ozn::test
