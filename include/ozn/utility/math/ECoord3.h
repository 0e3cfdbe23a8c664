#pragma once

#include "ozn/Export.h"
#include "ozn/utility/math/EVector3.h"

namespace ozn {

/// A point.
class OZN_API ECoord3 : public EVectorBase3 {
public:
    using EVectorBase3::EVectorBase3;

    ECoord3& Scale(double factor) { return static_cast<ECoord3&>(EVectorBase3::Scale(factor)); }
    ECoord3& Normalize(double length = 1) { return static_cast<ECoord3&>(EVectorBase3::Normalize(length)); }
    ECoord3& operator*=(double factor) { return Scale(factor); }
    ECoord3& operator/=(double divisor) { return Scale(1 / divisor); }
    ECoord3& operator+=(const EVector3& offset) { return static_cast<ECoord3&>(EVectorBase3::operator+=(offset)); }
    ECoord3& operator-=(const EVector3& offset) { return static_cast<ECoord3&>(EVectorBase3::operator-=(offset)); }

    /// Transforms the row (x, y, z, 1) and divides by its weight. A weight below the tolerance
    /// logs a warning and counts as 1.
    ECoord3& operator*=(const EMatrix4& matrix);

    double DistanceToOrigin() const { return Length(); }
    double Distance(const ECoord3& other) const { return (EVectorBase3(*this) -= other).Length(); }
};

inline ECoord3 operator-(ECoord3 point) { return point *= -1.0; }
inline ECoord3 operator+(ECoord3 point, const EVector3& offset) { return point += offset; }
inline ECoord3 operator-(ECoord3 point, const EVector3& offset) { return point -= offset; }
inline ECoord3 operator*(ECoord3 point, double factor) { return point *= factor; }
inline ECoord3 operator*(double factor, ECoord3 point) { return point *= factor; }
inline ECoord3 operator/(ECoord3 point, double divisor) { return point /= divisor; }
inline ECoord3 operator*(ECoord3 point, const EMatrix4& matrix) { return point *= matrix; }

inline EVector3 operator-(const ECoord3& to, const ECoord3& from) {
    return {to.x() - from.x(), to.y() - from.y(), to.z() - from.z()};
}

}  // namespace ozn
