#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "ozn/Export.h"

/// Helpers for both sides of the index lists of polygon sets and multi-polylines.
namespace ozn::OzmPolygonIndexUtil {

/// Answers an index-list query with the indices from `iBegin` up to, not including, `iEnd`.
OZN_API std::uint64_t FillIndexRange(std::int64_t iBegin, std::int64_t iEnd, std::uint64_t nAllocatedIndex,
                                     std::int64_t* aiIndex);

/// The whole list that `fnQuery(nAllocatedIndex, aiIndex)` answers, into a vector that may be reused.
template <class Query>
void FetchIndexList(std::vector<std::int64_t>& zList, Query fnQuery) {
    zList.resize(fnQuery(0, nullptr));
    if (!zList.empty()) fnQuery(zList.size(), zList.data());
}

/// The position of the highest set bit; 0 for 0.
constexpr std::int32_t GetBitLength(std::uint64_t nCount) { return static_cast<std::int32_t>(std::bit_width(nCount)); }

}  // namespace ozn::OzmPolygonIndexUtil
