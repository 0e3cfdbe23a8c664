#pragma once

#include <limits>

namespace ozn {

/// An axis-aligned box in single precision. A new box is empty. Where an operation passes a box as six floats,
/// they are the three minima followed by the three maxima.
struct OzmTguMMBox {
    static constexpr float kFar = (std::numeric_limits<float>::max)();

    static OzmTguMMBox FromArray(const float box[6]) { return {{box[0], box[1], box[2]}, {box[3], box[4], box[5]}}; }
    static OzmTguMMBox FromTriangle(const float corners[9]) {
        OzmTguMMBox box;
        for (int k = 0; k < 3; ++k) box.Add(corners + 3 * k);
        return box;
    }
    void CopyTo(float box[6]) const {
        for (int axis = 0; axis < 3; ++axis) {
            box[axis] = m_afMin[axis];
            box[axis + 3] = m_afMax[axis];
        }
    }

    bool IsEmpty() const { return m_afMin[0] > m_afMax[0]; }
    bool IsPoint() const { return m_afMin[0] == m_afMax[0] && m_afMin[1] == m_afMax[1] && m_afMin[2] == m_afMax[2]; }
    float GetCenter(int axis) const { return (m_afMin[axis] + m_afMax[axis]) * 0.5f; }
    bool operator==(const OzmTguMMBox&) const = default;

    void Add(const float point[3]) {
        // Spelt out, so that a box that takes many points stays in registers.
        const float x = point[0], y = point[1], z = point[2];
        Widen(0, x);
        Widen(1, y);
        Widen(2, z);
    }
    void Add(const OzmTguMMBox& box) {
        for (int axis = 0; axis < 3; ++axis) {
            if (box.m_afMin[axis] < m_afMin[axis]) m_afMin[axis] = box.m_afMin[axis];
            if (box.m_afMax[axis] > m_afMax[axis]) m_afMax[axis] = box.m_afMax[axis];
        }
    }

    /// Zero for what touches or overlaps the box.
    float GetSquareDistance(const float point[3]) const { return GetSquareGap(point, point); }
    float GetSquareDistance(const OzmTguMMBox& box) const { return GetSquareGap(box.m_afMin, box.m_afMax); }

    float m_afMin[3] = {kFar, kFar, kFar};
    float m_afMax[3] = {-kFar, -kFar, -kFar};

private:
    void Widen(int axis, float value) {
        m_afMin[axis] = value < m_afMin[axis] ? value : m_afMin[axis];
        m_afMax[axis] = value > m_afMax[axis] ? value : m_afMax[axis];
    }
    float GetSquareGap(const float lower[3], const float upper[3]) const {
        float sum = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float above = lower[axis] - m_afMax[axis];
            const float below = m_afMin[axis] - upper[axis];
            const float gap = above > 0 ? above : below > 0 ? below : 0;
            sum += gap * gap;
        }
        return sum;
    }
};

}  // namespace ozn
