#include "ozn/model/occurrence/OzmComponentTreePairingPriority.h"

#include <tuple>

namespace ozn {

bool OzmComponentTreePairingPriority::operator<(const OzmComponentTreePairingPriority& zOther) const {
    const auto rank = [](const OzmComponentTreePairingPriority& z) {
        return std::tuple(z.m_eType, !z.m_bSameChild, !z.m_bSameName, !z.m_bSamePathMatrix, !z.m_bSameMatrix);
    };
    return rank(*this) < rank(zOther);
}

}  // namespace ozn
