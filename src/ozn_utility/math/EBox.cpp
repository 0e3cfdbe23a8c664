#include "ozn/utility/math/EBox.h"

#include <algorithm>

namespace ozn {
namespace {

ECoord3 st_Lower(const ECoord3& a, const ECoord3& b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z())};
}

ECoord3 st_Upper(const ECoord3& a, const ECoord3& b) {
    return {std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z())};
}

bool st_IsOrdered(const ECoord3& low, const ECoord3& high) {
    return low.x() <= high.x() && low.y() <= high.y() && low.z() <= high.z();
}

}  // namespace

ECoord3 EBox::GetCenter() const {
    return ECoord3(m_zMin.x() + m_zMax.x(), m_zMin.y() + m_zMax.y(), m_zMin.z() + m_zMax.z()) * 0.5;
}

ECoord3 EBox::GetCorner(char index) const {
    return {(index & 4 ? m_zMax : m_zMin).x(), (index & 2 ? m_zMax : m_zMin).y(), (index & 1 ? m_zMax : m_zMin).z()};
}

bool EBox::IsInterference(const EBox& other) const {
    return st_IsOrdered(m_zMin, other.m_zMax) && st_IsOrdered(other.m_zMin, m_zMax);
}

EBox& EBox::operator+=(const EBox& other) {
    SetBox(st_Lower(m_zMin, other.m_zMin), st_Upper(m_zMax, other.m_zMax));
    return *this;
}

EBox& EBox::operator*=(const EBox& other) {
    SetBox(st_Upper(m_zMin, other.m_zMin), st_Lower(m_zMax, other.m_zMax));
    if (m_zMin.x() > m_zMax.x() || m_zMin.y() > m_zMax.y() || m_zMin.z() > m_zMax.z()) *this = EBox();
    return *this;
}

EBox& EBox::Translate(const EVector3& offset) {
    SetBox(m_zMin + offset, m_zMax + offset);
    return *this;
}

EBox& EBox::Expand(double distance) {
    const EVector3 margin(distance, distance, distance);
    SetBox(m_zMin - margin, m_zMax + margin);
    return *this;
}

EBox& EBox::Normalize() {
    SetBox(st_Lower(m_zMin, m_zMax), st_Upper(m_zMax, m_zMin));
    return *this;
}

}  // namespace ozn
