/*
 * Helpers for short lists of primitive indices: dropping or detecting repeats, and gathering the
 * triangles at an edge.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "ozn/model/mesh/section/OzmTgPrimitiveRef.h"

namespace ozn {

/// Keeps the first occurrence of each index, in order.
inline void RemoveRepeats(std::vector<std::int64_t>& indices) {
    // Longer lists use a hash set, while shorter ones are searched directly without allocating.
    constexpr std::size_t kLongList = 128;
    if (indices.size() > kLongList) {
        std::unordered_set<std::int64_t> seen(indices.size());
        std::erase_if(indices, [&](std::int64_t index) { return !seen.insert(index).second; });
        return;
    }
    // `end` marks the kept part and does not pass the element being read, so writing in place is
    // harmless: {7, 3, 7, 5} becomes {7, 3, 5}.
    auto end = indices.begin();
    for (const std::int64_t index : indices) {
        if (std::find(indices.begin(), end, index) == end) *end++ = index;
    }
    indices.erase(end, indices.end());
}

inline bool HasRepeats(std::span<const std::int64_t> indices) {
    // Works on a copy, as RemoveRepeats shortens its argument.
    std::vector<std::int64_t> distinct(indices.begin(), indices.end());
    RemoveRepeats(distinct);
    return distinct.size() != indices.size();
}

/// Appends the triangles of an edge in either format, except `excluded`.
inline void AppendTriangles(const OzmTgEdgeRef& edge, std::vector<std::int64_t>& triangles,
                            std::int64_t excluded = -1) {
    const auto append = [&](std::int64_t triangle) {
        // Negative entries stand for no triangle. The list is neither cleared nor freed of
        // repeats.
        if (triangle >= 0 && triangle != excluded) triangles.push_back(triangle);
    };
    if (edge->IsRichFormat()) {
        std::ranges::for_each(edge->m_zTriangles.GetEntries(), append);
    } else {
        append(edge.GetTriangle(0));
        append(edge.GetTriangle(1));
    }
}

}  // namespace ozn
