#pragma once

#include "ozn/Export.h"

/// The process-wide threshold below which the matrix operations take a value for zero.
class OZN_API ETolerance {
public:
    static ETolerance* GetInstance();

    ETolerance(const ETolerance&) = delete;
    ETolerance& operator=(const ETolerance&) = default;

    double GetMatrixEpsf() const { return m_dMatrixEpsf; }
    void SetMatrixEpsf(double tolerance) { m_dMatrixEpsf = tolerance; }

private:
    constexpr ETolerance() = default;

    double m_dMatrixEpsf = 1e-12;
};
