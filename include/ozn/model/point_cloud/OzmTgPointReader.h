#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

/// The source from which a point cloud is built. Callers implement it for their data.
class OZN_API OzmTgPointReader {
public:
    virtual ~OzmTgPointReader();

    /// Whether every point comes with a unit normal.
    virtual bool IsUseNormal() const = 0;
    /// Whether every point comes with four bytes of colour.
    virtual bool IsUseColor() const = 0;
    /// Whether the cloud is to keep the original indices. By default it does not.
    virtual bool IsUseOrgIndex() const;
    /// The number of points to expect, or a negative one. Only a hint.
    virtual std::int64_t GetPointNum() const = 0;
    /// Asked after the last run, for a box to build the octree in. By default there is none, and the points' own
    /// is taken. A box that is too small is widened.
    virtual bool GetMMBox(float box[2][3]) const;
    /// Delivers the next run of points. `*pnCount` is the room in the arrays on entry, and the number written on
    /// return. Normals and colours are null unless used. `*pbEnd` is set with the last run. False is a read error.
    virtual bool ReadPoint(std::uint32_t* pnCount, float* aPoint, float* aNormal, std::uint8_t* aColor,
                           std::uint64_t* aOrgIndex, bool* pbEnd) = 0;
};

}  // namespace ozn
