#pragma once

#include "ozn/Export.h"
#include "ozn/utility/math/EVectorBase3.h"

namespace ozn {

class EMatrix4;

/// A direction.
class OZN_API EVector3 : public EVectorBase3 {
public:
    using EVectorBase3::EVectorBase3;

    EVector3& Scale(double factor) { return static_cast<EVector3&>(EVectorBase3::Scale(factor)); }
    EVector3& Normalize(double length = 1) { return static_cast<EVector3&>(EVectorBase3::Normalize(length)); }
    EVector3& operator*=(double factor) { return Scale(factor); }
    EVector3& operator/=(double divisor) { return Scale(1 / divisor); }
    EVector3& operator+=(const EVector3& other) { return static_cast<EVector3&>(EVectorBase3::operator+=(other)); }
    EVector3& operator-=(const EVector3& other) { return static_cast<EVector3&>(EVectorBase3::operator-=(other)); }

    /// Transforms like a point, weight included, but without the translation.
    EVector3& operator*=(const EMatrix4& matrix);
};

inline EVector3 operator-(EVector3 a) { return a *= -1.0; }
inline EVector3 operator+(EVector3 a, const EVector3& b) { return a += b; }
inline EVector3 operator-(EVector3 a, const EVector3& b) { return a -= b; }
inline EVector3 operator*(EVector3 a, double factor) { return a *= factor; }
inline EVector3 operator*(double factor, EVector3 a) { return a *= factor; }
inline EVector3 operator/(EVector3 a, double divisor) { return a /= divisor; }
inline EVector3 operator*(EVector3 a, const EMatrix4& matrix) { return a *= matrix; }

/// The dot product.
inline double operator%(const EVector3& a, const EVector3& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }

/// The cross product.
inline EVector3 operator*(const EVector3& a, const EVector3& b) {
    return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x()};
}

}  // namespace ozn
