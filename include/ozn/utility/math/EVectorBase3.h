#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "ozn/Export.h"
#include "ozn/utility/math/EUtil.h"

namespace ozn {

/// What points and directions share: three doubles, zero by default.
class OZN_API EVectorBase3 {
public:
    constexpr EVectorBase3() = default;
    constexpr EVectorBase3(double x, double y, double z) : m_adXyz{x, y, z} {}
    constexpr explicit EVectorBase3(const double* xyz) : m_adXyz{xyz[0], xyz[1], xyz[2]} {}

    double x() const { return m_adXyz[0]; }
    double y() const { return m_adXyz[1]; }
    double z() const { return m_adXyz[2]; }

    /// The index is not tested.
    double GetComponent(std::uint32_t index) const { return m_adXyz[index]; }
    void GetComponents(double (&xyz)[3]) const {
        for (int i = 0; i < 3; ++i) xyz[i] = m_adXyz[i];
    }

    void Initialize() { *this = EVectorBase3(); }
    void SetComponents(double x, double y, double z) { *this = EVectorBase3(x, y, z); }
    void SetComponents(const double* xyz) { *this = EVectorBase3(xyz); }

    bool IsValid() const { return EUtil::IsValidDouble(x()) && EUtil::IsValidDouble(y()) && EUtil::IsValidDouble(z()); }
    double Length() const { return std::sqrt(Norm()); }

    EVectorBase3& Scale(double factor) {
        for (double& component : m_adXyz) component *= factor;
        return *this;
    }
    EVectorBase3& operator*=(double factor) { return Scale(factor); }
    EVectorBase3& operator/=(double divisor) { return Scale(1 / divisor); }

    EVectorBase3& operator+=(const EVectorBase3& other) {
        for (int i = 0; i < 3; ++i) m_adXyz[i] += other.m_adXyz[i];
        return *this;
    }
    EVectorBase3& operator-=(const EVectorBase3& other) {
        for (int i = 0; i < 3; ++i) m_adXyz[i] -= other.m_adXyz[i];
        return *this;
    }

    /// Scales to the given length. A record of no length stays as it is.
    EVectorBase3& Normalize(double length = 1) {
        const double current = Length();
        return current >= (std::numeric_limits<double>::min)() ? Scale(length / current) : *this;
    }

protected:
    /// The squared length.
    double Norm() const { return x() * x() + y() * y() + z() * z(); }

private:
    double m_adXyz[3] = {};
};

}  // namespace ozn
