#include "ozn/model/brep/topology/OzaBrepVolumeQuery.h"

#include <algorithm>
#include <utility>

#include "ozn/model/brep/OzmBrep.h"

namespace ozn {

template <class Ptr>
static std::int32_t st_Deliver(std::vector<Ptr> zFound, std::vector<Ptr>* pzResult) {
    const auto nCount = static_cast<std::int32_t>(zFound.size());
    if (pzResult) pzResult->swap(zFound);
    return nCount;
}

std::int32_t OzaGetBrepVolumeAllBrepShell(const OzmBrepVolumePtr& pzVolume,
                                          std::vector<OzmBrepShellPtr>* pzShells) try {
    OZN_ASSERT(!pzVolume.IsNull());
    return st_Deliver(pzVolume->GetShellList().Snapshot(), pzShells);
} catch (...) {
    RethrowLogged("OzaGetBrepVolumeAllBrepShell");
}

std::int32_t OzaGetBrepVolumeAllBrepTFace(const OzmBrepVolumePtr& pzVolume,
                                          std::vector<OzmBrepTFacePtr>* pzTFaces) try {
    OZN_ASSERT(!pzVolume.IsNull());
    if (pzVolume->GetShellList().empty()) return 0;
    std::vector<OzmBrepTFacePtr> zTFaces;
    for (const OzmBrepShellPtr& pzShell : pzVolume->GetShellList()) {
        for (OzmBrepTFacePtr pzTFace : pzShell->GetTFaceList()) zTFaces.push_back(std::move(pzTFace));
    }
    return st_Deliver(std::move(zTFaces), pzTFaces);
} catch (...) {
    RethrowLogged("OzaGetBrepVolumeAllBrepTFace");
}

std::int32_t OzaGetBrepVolumeAllBrepFace(const OzmBrepVolumePtr& pzVolume, std::vector<OzmBrepFacePtr>* pzFaces) try {
    std::vector<OzmBrepTFacePtr> zTFaces;
    if (OzaGetBrepVolumeAllBrepTFace(pzVolume, &zTFaces) == 0) return 0;
    std::vector<OzmBrepFacePtr> zFaces;
    zFaces.reserve(zTFaces.size());
    for (const OzmBrepTFacePtr& pzTFace : zTFaces) zFaces.push_back(pzTFace->GetFace());
    std::sort(zFaces.begin(), zFaces.end());
    zFaces.erase(std::unique(zFaces.begin(), zFaces.end()), zFaces.end());
    return st_Deliver(std::move(zFaces), pzFaces);
} catch (...) {
    RethrowLogged("OzaGetBrepVolumeAllBrepFace");
}

}  // namespace ozn
