#pragma once

#include <vector>

#include "ozn/model/polygon/OzmMultiPointImpl.h"

namespace ozn {

class OzmArchive;

/// Points in double precision, in the order added.
class OZN_API OzmPointArray : public OzmMultiPointImpl {
public:
    std::uint64_t GetAllPoint(std::uint64_t nAllocated, _qh_vec* aPoint) const override;
    void AddPoint(_qh_vec zPoint) override;
    void ReservePoint(std::uint64_t nPoint) override;
    /// Works in place, so the result is always this array.
    OzmMultiPointImpl* Transform(double dZeroTol, const double* adMatrix) override;
    OzmMultiPointImpl* CreateClone() override;
    std::int32_t GetRequiredIndexSizeForNoxInternalUse() const override;

    /// Also gives the storage back.
    void ClearAll();
    void SwapPointVec_OnlyForSerialize(std::vector<_qh_vec>& zPoints);

    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmPointArray& zArray);
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmPointArray& zArray);

private:
    std::vector<_qh_vec> m_zPoints;
};

}  // namespace ozn
