/*
 * Lists a run of consecutive indices in a caller's buffer.
 */
#include "ozn/model/polygon/OzmPolygonIndexUtil.h"

#include <algorithm>
#include <numeric>

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

// The range is half-open and iEnd must not be below iBegin. For 3 to 7 with room for 2, it writes
// 3, 4 and returns 4.
std::uint64_t OzmPolygonIndexUtil::FillIndexRange(std::int64_t iBegin, std::int64_t iEnd, std::uint64_t nAllocatedIndex,
                                                  std::int64_t* aiIndex) {
    OZN_ASSERT(nAllocatedIndex == 0 || aiIndex != NULL);
    const auto nCount = static_cast<std::uint64_t>(iEnd - iBegin);
    std::iota(aiIndex, aiIndex + std::min(nAllocatedIndex, nCount), iBegin);
    return nCount;
}

}  // namespace ozn
