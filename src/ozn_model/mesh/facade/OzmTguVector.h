/*
 * Provides the small vector type and products that the distance routines compute with, by value
 * and without allocation.
 */
#pragma once

#include <cmath>

// Single-precision vectors for the distance routines.
namespace ozn::tg {

/// Lengths and squared lengths below this count as zero.
inline constexpr double kNegligible = 1e-12;

struct Vector {
    static Vector FromArray(const float v[3]) { return {v[0], v[1], v[2]}; }
    // Points from the first argument to the second, that is, `to` minus `from`.
    static Vector Between(const float from[3], const float to[3]) { return FromArray(to) - FromArray(from); }
    void CopyTo(float v[3]) const {
        v[0] = x;
        v[1] = y;
        v[2] = z;
    }

    Vector operator-(const Vector& other) const { return {x - other.x, y - other.y, z - other.z}; }
    Vector operator*(float factor) const { return {x * factor, y * factor, z * factor}; }

    float GetSquareLength() const { return x * x + y * y + z * z; }
    float GetManhattanLength() const { return std::abs(x) + std::abs(y) + std::abs(z); }
    // The Manhattan length is at least the true length, so this needs no root.
    bool IsNegligible() const { return GetManhattanLength() < kNegligible; }

    // The brace lists above fill these in this order.
    float x, y, z;
};

inline float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Swapping the arguments flips the sign; x cross y gives z.
inline Vector Cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace ozn::tg
