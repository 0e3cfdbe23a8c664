#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

/// Ranks how well two nodes of two component trees pair: by a level, and by what their instances have in common.
class OZN_API OzmComponentTreePairingPriority {
public:
    enum Type : std::int32_t {
        LOWEST_PAIRABLE = 0,
        HIGHEST_PAIRABLE = 2,
        NOT_PAIRABLE = 3,
    };

    OzmComponentTreePairingPriority(Type eType = NOT_PAIRABLE) : m_eType(eType) {}

    static OzmComponentTreePairingPriority PairableLowerBound() { return LOWEST_PAIRABLE; }
    static OzmComponentTreePairingPriority PairableUpperBound() { return HIGHEST_PAIRABLE; }

    Type GetType() const { return m_eType; }
    void SetType(Type eType) { m_eType = eType; }
    bool IsSameInstanceChild() const { return m_bSameChild; }
    void SetSameInstanceChild(bool bSame) { m_bSameChild = bSame; }
    bool IsSameInstanceName() const { return m_bSameName; }
    void SetSameInstanceName(bool bSame) { m_bSameName = bSame; }
    bool IsSameInstancePathMatrix() const { return m_bSamePathMatrix; }
    void SetSameInstancePathMatrix(bool bSame) { m_bSamePathMatrix = bSame; }
    bool IsSameInstanceMatrix() const { return m_bSameMatrix; }
    void SetSameInstanceMatrix(bool bSame) { m_bSameMatrix = bSame; }

    /// By type, then by the flags in the order above. A flag that is set sorts first.
    bool operator<(const OzmComponentTreePairingPriority& zOther) const;

private:
    Type m_eType;
    bool m_bSameChild = false;
    bool m_bSameName = false;
    bool m_bSamePathMatrix = false;
    bool m_bSameMatrix = false;
};

}  // namespace ozn
