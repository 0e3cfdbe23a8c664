#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/utility/math/ECoord3.h"
#include "ozn/utility/math/ETolerance.h"
#include "ozn/utility/math/EVector3.h"

namespace ozn {

/// A homogeneous transformation for row vectors, the identity by default. The translation is in
/// the last row, and `A * B` applies A first.
///
/// Scaling, translating and rotating append to the transformation. Angles are in radians and
/// follow the right-hand rule. Whatever divides by a matrix throws std::runtime_error if it is singular.
class OZN_API EMatrix4 {
public:
    constexpr EMatrix4() = default;
    explicit EMatrix4(const double (&elements)[4][4]) { SetElements(elements); }

    void SetElements(const double (&elements)[4][4]);
    void GetElements(double (&elements)[4][4]) const;

    /// The indices are not tested.
    double GetElement(std::uint32_t row, std::uint32_t column) const { return m_adElements[row][column]; }

    void SetZero();
    void Initialize() { *this = EMatrix4(); }
    bool IsValid() const;

    // The last column, which gives the weight, is not scaled.
    EMatrix4& Scale(double factor) { return Scale(factor, factor, factor); }
    EMatrix4& Scale(double x, double y, double z);
    EMatrix4& operator*=(double factor) { return Scale(factor); }

    /// A divisor below the tolerance is ignored.
    EMatrix4& operator/=(double divisor);

    /// Changes the last row only, which is exact for affine matrices.
    EMatrix4& Translate(const EVector3& offset);

    EMatrix4& RotateX(double cosine, double sine);
    EMatrix4& RotateY(double cosine, double sine);
    EMatrix4& RotateZ(double cosine, double sine);
    EMatrix4& RotateX(double angle);
    EMatrix4& RotateY(double angle);
    EMatrix4& RotateZ(double angle);

    /// About an axis through the origin. A zero axis throws std::runtime_error.
    EMatrix4& Rotate(double cosine, double sine, const EVector3& axis);
    EMatrix4& Rotate(double angle, const EVector3& axis);

    /// Turns one direction into another. Parallel and opposite ones define no axis and change nothing.
    EMatrix4& Rotate(const EVector3& from, const EVector3& to);

    EMatrix4& Transpose();

    /// False, and no change, when a row, a pivot or the determinant is below the tolerance.
    /// The default tolerance thus refuses a uniform scale of 1e-5.
    bool Inverse();

    EMatrix4& operator*=(const EMatrix4& other);
    EMatrix4& operator/=(const EMatrix4& other);

private:
    /// Rotates in the plane of two axes, from the first towards the second.
    EMatrix4& RotateInPlane(int first, int second, double cosine, double sine);

    double m_adElements[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

inline EMatrix4 operator*(EMatrix4 a, const EMatrix4& b) { return a *= b; }
inline EMatrix4 operator/(EMatrix4 a, const EMatrix4& b) { return a /= b; }
inline EMatrix4 operator*(EMatrix4 matrix, double factor) { return matrix *= factor; }
inline EMatrix4 operator*(double factor, EMatrix4 matrix) { return matrix *= factor; }
inline EMatrix4 operator/(EMatrix4 matrix, double divisor) { return matrix /= divisor; }

/// The inverse of the matrix scaled by `factor`.
OZN_API EMatrix4 operator/(double factor, const EMatrix4& matrix);

}  // namespace ozn
