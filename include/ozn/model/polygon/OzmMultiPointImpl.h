#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/support/Vector.h"

namespace ozn {

/// The container in which a multi-point element keeps its points.
class OZN_API OzmMultiPointImpl {
public:
    virtual ~OzmMultiPointImpl() = default;

    /// Copies up to `nAllocated` points and returns how many the container holds.
    virtual std::uint64_t GetAllPoint(std::uint64_t nAllocated, _qh_vec* aPoint) const = 0;
    virtual void AddPoint(_qh_vec zPoint) = 0;
    /// A hint.
    virtual void ReservePoint(std::uint64_t nPoint) = 0;
    /// Returns the container that holds the moved points: this one, or a new one that the caller puts
    /// in its place. Null when the points could not be moved.
    virtual OzmMultiPointImpl* Transform(double dZeroTol, const double* adMatrix) = 0;
    /// The caller deletes the clone.
    virtual OzmMultiPointImpl* CreateClone() = 0;
    /// The bit length of the number of points.
    virtual std::int32_t GetRequiredIndexSizeForNoxInternalUse() const = 0;

protected:
    OzmMultiPointImpl() = default;
    OzmMultiPointImpl(const OzmMultiPointImpl&) = default;
    OzmMultiPointImpl& operator=(const OzmMultiPointImpl&) = default;
};

}  // namespace ozn
