#include "ozn/utility/math/EMatrix4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "ozn/utility/error/OzuErrorLog.h"

namespace ozn {
namespace {

constexpr int kSize = 4;
using Elements = double[kSize][kSize];

/// False for NaN.
bool st_ReachesTolerance(double value) { return std::abs(value) >= ETolerance::GetInstance()->GetMatrixEpsf(); }

/// False for NaN too, which therefore spreads into the result instead of being ignored.
bool st_IsBelowTolerance(double value) { return std::abs(value) < ETolerance::GetInstance()->GetMatrixEpsf(); }

/// LU decomposition in place, with scaled partial pivoting. The rows stay where they are, and
/// `order` lists them as they were pivoted. False if the matrix is singular.
bool st_Decompose(Elements& a, int (&order)[kSize]) {
    double scale[kSize];
    for (int row = 0; row < kSize; ++row) {
        double largest = 0;
        for (const double element : a[row]) largest = std::max(largest, std::abs(element));
        if (!st_ReachesTolerance(largest)) return false;
        scale[row] = 1 / largest;
        order[row] = row;
    }

    double determinant = 1;  // up to its sign
    for (int k = 0; k < kSize; ++k) {
        int best = k;
        double bestSize = -1;
        for (int i = k; i < kSize; ++i) {
            const double size = std::abs(a[order[i]][k]) * scale[order[i]];
            if (size > bestSize) {
                best = i;
                bestSize = size;
            }
        }
        std::swap(order[k], order[best]);

        const double* pivotRow = a[order[k]];
        if (!st_ReachesTolerance(pivotRow[k])) return false;
        determinant *= pivotRow[k];
        for (int i = k + 1; i < kSize; ++i) {
            double* row = a[order[i]];
            row[k] *= 1 / pivotRow[k];
            for (int j = k + 1; j < kSize; ++j) row[j] -= row[k] * pivotRow[j];
        }
    }
    return st_ReachesTolerance(determinant);
}

void st_SolveColumn(const Elements& lu, const int (&order)[kSize], int column, Elements& inverse) {
    for (int i = 0; i < kSize; ++i) {
        double value = order[i] == column ? 1 : 0;
        for (int j = 0; j < i; ++j) value -= lu[order[i]][j] * inverse[j][column];
        inverse[i][column] = value;
    }
    for (int i = kSize - 1; i >= 0; --i) {
        double value = inverse[i][column];
        for (int j = i + 1; j < kSize; ++j) value -= lu[order[i]][j] * inverse[j][column];
        inverse[i][column] = value / lu[order[i]][i];
    }
}

EMatrix4 st_Inverted(EMatrix4 matrix) {
    if (!matrix.Inverse()) throw std::runtime_error("cannot inverse matrix");
    return matrix;
}

/// One component of (x, y, z, 0) times the matrix.
double st_MapLinear(const EVectorBase3& v, const EMatrix4& matrix, std::uint32_t column) {
    return v.x() * matrix.GetElement(0, column) + v.y() * matrix.GetElement(1, column) +
           v.z() * matrix.GetElement(2, column);
}

/// One component of (x, y, z, 1) times the matrix.
double st_MapAffine(const EVectorBase3& v, const EMatrix4& matrix, std::uint32_t column) {
    return st_MapLinear(v, matrix, column) + matrix.GetElement(3, column);
}

double st_GetWeight(const EVectorBase3& v, const EMatrix4& matrix, const char* logName) {
    const double weight = st_MapAffine(v, matrix, 3);
    if (!st_IsBelowTolerance(weight)) return weight;
    OzuErrorLog::ErrorClear(logName, 0, "Ignore weight in order not to divide by Zero.");
    return 1;
}

}  // namespace

ECoord3& ECoord3::operator*=(const EMatrix4& matrix) {
    const double weight = st_GetWeight(*this, matrix, "ECoord3::operator*=");
    SetComponents(st_MapAffine(*this, matrix, 0), st_MapAffine(*this, matrix, 1), st_MapAffine(*this, matrix, 2));
    return *this /= weight;
}

EVector3& EVector3::operator*=(const EMatrix4& matrix) {
    const double weight = st_GetWeight(*this, matrix, "EVector3::operator*=");
    SetComponents(st_MapLinear(*this, matrix, 0), st_MapLinear(*this, matrix, 1), st_MapLinear(*this, matrix, 2));
    return *this /= weight;
}

void EMatrix4::SetElements(const double (&elements)[4][4]) { std::memmove(m_adElements, elements, sizeof(Elements)); }

void EMatrix4::GetElements(double (&elements)[4][4]) const { std::memmove(elements, m_adElements, sizeof(Elements)); }

void EMatrix4::SetZero() {
    constexpr Elements kZero = {};
    SetElements(kZero);
}

bool EMatrix4::IsValid() const {
    return std::all_of(m_adElements, m_adElements + kSize,
                       [](const double* row) { return std::all_of(row, row + kSize, EUtil::IsValidDouble); });
}

EMatrix4& EMatrix4::Scale(double x, double y, double z) {
    for (double* row : m_adElements) {
        row[0] *= x;
        row[1] *= y;
        row[2] *= z;
    }
    return *this;
}

EMatrix4& EMatrix4::operator/=(double divisor) { return st_ReachesTolerance(divisor) ? Scale(1 / divisor) : *this; }

EMatrix4& EMatrix4::Translate(const EVector3& offset) {
    for (std::uint32_t i = 0; i < 3; ++i) m_adElements[3][i] += m_adElements[3][3] * offset.GetComponent(i);
    return *this;
}

EMatrix4& EMatrix4::RotateInPlane(int first, int second, double cosine, double sine) {
    EMatrix4 rotation;
    rotation.m_adElements[first][first] = cosine;
    rotation.m_adElements[first][second] = sine;
    rotation.m_adElements[second][first] = -sine;
    rotation.m_adElements[second][second] = cosine;
    return *this *= rotation;
}

EMatrix4& EMatrix4::RotateX(double cosine, double sine) { return RotateInPlane(1, 2, cosine, sine); }
EMatrix4& EMatrix4::RotateY(double cosine, double sine) { return RotateInPlane(2, 0, cosine, sine); }
EMatrix4& EMatrix4::RotateZ(double cosine, double sine) { return RotateInPlane(0, 1, cosine, sine); }

EMatrix4& EMatrix4::RotateX(double angle) { return RotateX(std::cos(angle), std::sin(angle)); }
EMatrix4& EMatrix4::RotateY(double angle) { return RotateY(std::cos(angle), std::sin(angle)); }
EMatrix4& EMatrix4::RotateZ(double angle) { return RotateZ(std::cos(angle), std::sin(angle)); }

EMatrix4& EMatrix4::Rotate(double cosine, double sine, const EVector3& axis) {
    // Turn the axis onto z, rotate there, and turn it back.
    const double squaredRadius = axis.y() * axis.y() + axis.x() * axis.x();
    const double squaredLength = axis.z() * axis.z() + squaredRadius;
    EMatrix4 intoPlane;
    if (squaredRadius != 0) {
        const double radius = std::sqrt(squaredRadius);
        intoPlane.RotateZ(axis.x() / radius, -axis.y() / radius);
    }
    const EMatrix4 ontoZ =
        EMatrix4().RotateY(axis.z() / std::sqrt(squaredLength), -std::sqrt(squaredRadius / squaredLength));
    return *this *= intoPlane * ontoZ * EMatrix4().RotateZ(cosine, sine) / ontoZ / intoPlane;
}

EMatrix4& EMatrix4::Rotate(double angle, const EVector3& axis) {
    return Rotate(std::cos(angle), std::sin(angle), axis);
}

EMatrix4& EMatrix4::Rotate(const EVector3& from, const EVector3& to) {
    const EVector3 unitFrom = EVector3(from).Normalize();
    const EVector3 unitTo = EVector3(to).Normalize();
    const EVector3 axis = unitFrom * unitTo;
    const double sine = axis.Length();
    return st_IsBelowTolerance(sine) ? *this : Rotate(unitTo % unitFrom, sine, axis);
}

EMatrix4& EMatrix4::Transpose() {
    for (int row = 1; row < kSize; ++row) {
        for (int column = 0; column < row; ++column) std::swap(m_adElements[row][column], m_adElements[column][row]);
    }
    return *this;
}

bool EMatrix4::Inverse() {
    Elements lu;
    int order[kSize];
    GetElements(lu);
    if (!st_Decompose(lu, order)) return false;
    for (int column = 0; column < kSize; ++column) st_SolveColumn(lu, order, column, m_adElements);
    return true;
}

EMatrix4& EMatrix4::operator*=(const EMatrix4& other) {
    const Elements& a = m_adElements;
    const Elements& b = other.m_adElements;
    Elements product;
    for (int i = 0; i < kSize; ++i) {
        for (int j = 0; j < kSize; ++j) {
            product[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
        }
    }
    SetElements(product);
    return *this;
}

EMatrix4& EMatrix4::operator/=(const EMatrix4& other) { return *this *= st_Inverted(other); }

EMatrix4 operator/(double factor, const EMatrix4& matrix) { return st_Inverted(matrix * factor); }

}  // namespace ozn
