/*
 * Lists the polygons of a set that are not already covered by its triangle strips or fans, as
 * chosen by flags. It relies on the set's own listing methods, so it holds no data itself.
 */
#include "ozn/model/polygon/OzmPolygonSet.h"

#include <algorithm>
#include <vector>

#include "ozn/model/polygon/OzmPolygonIndexUtil.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/polygon/PolygonSetSupport.h"

namespace ozn {

using OzmPolygonIndexUtil::FetchIndexList;

OzmPolygonSet::~OzmPolygonSet() = default;

// Collects the triangles of the unwanted runs, then removes them from the full list. With polygons
// 0 to 5 and a strip of 2 and 3, the list becomes 0, 1, 4, 5.
std::uint64_t OzmPolygonSet::GetAllExclusivePolygonIndex(std::uint32_t nFlags, std::uint64_t nAllocatedIndex,
                                                         std::int64_t* aiPolygon) const try {
    OZN_ASSERT(nAllocatedIndex == 0 || aiPolygon != NULL);

    std::vector<std::int64_t> zExcluded;
    // Takes member pointers so that strips and fans share one loop: list the runs, then append the
    // triangles of each.
    const auto fnExclude = [&](auto pfnListRuns, auto pfnListTriangles) {
        std::vector<std::int64_t> zRuns, zTriangles;
        FetchIndexList(zRuns, [&](auto n, auto ai) { return (this->*pfnListRuns)(n, ai); });
        for (const std::int64_t iRun : zRuns) {
            FetchIndexList(zTriangles, [&](auto n, auto ai) { return (this->*pfnListTriangles)(iRun, n, ai); });
            zExcluded.insert(zExcluded.end(), zTriangles.begin(), zTriangles.end());
        }
    };
    if (nFlags & EXCLUDE_TRI_STRIP) fnExclude(&OzmPolygonSet::GetAllTriStripIndex, &OzmPolygonSet::GetTriStripPolygon);
    if (nFlags & EXCLUDE_TRI_FAN) fnExclude(&OzmPolygonSet::GetAllTriFanIndex, &OzmPolygonSet::GetTriFanPolygon);
    // With nothing to exclude, the caller's buffer is filled directly, without a temporary list.
    if (zExcluded.empty()) return GetAllPolygonIndex(nAllocatedIndex, aiPolygon);

    // binary_search below needs sorted input; duplicates do no harm.
    std::sort(zExcluded.begin(), zExcluded.end());
    std::vector<std::int64_t> zPolygons;
    FetchIndexList(zPolygons, [&](auto n, auto ai) { return GetAllPolygonIndex(n, ai); });
    std::erase_if(zPolygons, [&](std::int64_t i) { return std::binary_search(zExcluded.begin(), zExcluded.end(), i); });
    return CopyIndexList(zPolygons, nAllocatedIndex, aiPolygon);
} catch (...) {
    RethrowLogged("OzmPolygonSet::GetAllExclusivePolygonIndex");
}

}  // namespace ozn
