#pragma once

#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/polygon/OzmMultiPoint.h"
#include "ozn/model/polygon/OzmMultiPolyline.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"

namespace ozn {

/// Each appends an empty element to a representation.
OZN_API OzmPolygonVolumePtr OzaCreatePolygonVolume(const OzmCompRepPtr& pzOwner);
OZN_API OzmMultiPolylinePtr OzaCreateMultiPolyline(const OzmCompRepPtr& pzOwner, OzmPolylineSetType eType);
OZN_API OzmMultiPointPtr OzaCreateMultiPoint(const OzmCompRepPtr& pzOwner);

/// Each returns the number of a representation's elements of one kind. The vector, if given, is set to them.
OZN_API std::int32_t OzaGetCompRepAllPolygonVolume(const OzmCompRepPtr& pzOwner,
                                                   std::vector<OzmPolygonVolumePtr>* pzVolumes);
OZN_API std::int32_t OzaGetCompRepAllMultiPolyline(const OzmCompRepPtr& pzOwner,
                                                   std::vector<OzmMultiPolylinePtr>* pzMultiPolylines);
OZN_API std::int32_t OzaGetCompRepAllMultiPoint(const OzmCompRepPtr& pzOwner,
                                                std::vector<OzmMultiPointPtr>* pzMultiPoints);

}  // namespace ozn
