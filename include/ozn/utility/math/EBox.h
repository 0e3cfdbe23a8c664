#pragma once

#include "ozn/Export.h"
#include "ozn/utility/math/ECoord3.h"

namespace ozn {

/// An axis-aligned box. It has no empty state: the default box is the point at the origin.
/// The corners are kept as they are given; Normalize puts them in order.
class OZN_API EBox {
public:
    EBox() = default;
    EBox(const ECoord3& minimum, const ECoord3& maximum) : m_zMin(minimum), m_zMax(maximum) {}

    void SetBox(const ECoord3& minimum, const ECoord3& maximum) { *this = EBox(minimum, maximum); }
    const ECoord3& GetMin() const { return m_zMin; }
    const ECoord3& GetMax() const { return m_zMax; }

    double Width() const { return m_zMax.x() - m_zMin.x(); }
    double Height() const { return m_zMax.y() - m_zMin.y(); }
    double Depth() const { return m_zMax.z() - m_zMin.z(); }
    ECoord3 GetCenter() const;

    /// The bit values 4, 2 and 1 of `index` choose the maximum in x, y and z.
    ECoord3 GetCorner(char index) const;
    void GetCorner(char index, ECoord3& corner) const { corner = GetCorner(index); }

    bool IsValid() const { return m_zMin.IsValid() && m_zMax.IsValid(); }

    // Touching counts.
    bool IsInterference(const EBox& other) const;
    bool IsInterference(const ECoord3& point) const { return IsInterference(EBox(point, point)); }

    /// The union.
    EBox& operator+=(const EBox& other);

    /// The intersection; the default box if there is none.
    EBox& operator*=(const EBox& other);

    EBox& Translate(const EVector3& offset);

    /// Moves every face outward; a negative distance shrinks the box.
    EBox& Expand(double distance);
    EBox& Normalize();

private:
    ECoord3 m_zMin;
    ECoord3 m_zMax;
};

}  // namespace ozn
