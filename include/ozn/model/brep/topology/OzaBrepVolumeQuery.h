#pragma once

#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"

// What a volume is made of. Each returns the number, and sets the vector, which may be null.
namespace ozn {

OZN_API std::int32_t OzaGetBrepVolumeAllBrepShell(const OzmBrepVolumePtr& pzVolume,
                                                  std::vector<OzmBrepShellPtr>* pzShells);

/// Leaves the vector as it is when there is no shell.
OZN_API std::int32_t OzaGetBrepVolumeAllBrepTFace(const OzmBrepVolumePtr& pzVolume,
                                                  std::vector<OzmBrepTFacePtr>* pzTFaces);

/// Each face once, in the order of their pointers; uses without a face make one null entry. Leaves the vector as it is
/// when there is no face use.
OZN_API std::int32_t OzaGetBrepVolumeAllBrepFace(const OzmBrepVolumePtr& pzVolume,
                                                 std::vector<OzmBrepFacePtr>* pzFaces);

}  // namespace ozn
