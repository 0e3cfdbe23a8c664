/*
 * Holds a growable list of points that can be copied out, transformed in place, cloned and
 * archived, with all the work done on the one vector m_zPoints.
 */
#include "ozn/model/polygon/OzmPointArray.h"

#include <algorithm>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/polygon/OzmPolygonIndexUtil.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/polygon/PolygonSetSupport.h"

namespace ozn {

// The return value is the full point count, not the number copied, so a caller can ask with
// nAllocated 0 and then allocate. With 5 points and nAllocated 3, three are copied and 5 is
// returned.
std::uint64_t OzmPointArray::GetAllPoint(std::uint64_t nAllocated, _qh_vec* aPoint) const try {
    const std::uint64_t nCopied = std::min<std::uint64_t>(nAllocated, m_zPoints.size());
    OZN_ASSERT(nCopied == 0 || aPoint != NULL);
    std::copy_n(m_zPoints.begin(), nCopied, aPoint);
    return m_zPoints.size();
} catch (...) {
    RethrowLogged("OzmPointArray::GetAllPoint");
}

void OzmPointArray::AddPoint(_qh_vec zPoint) try { m_zPoints.push_back(zPoint); } catch (...) {
    RethrowLogged("OzmPointArray::AddPoint");
}

void OzmPointArray::ReservePoint(std::uint64_t nPoint) try { m_zPoints.reserve(nPoint); } catch (...) {
    RethrowLogged("OzmPointArray::ReservePoint");
}

// Changes the stored points themselves and returns this object, not a new one.
OzmMultiPointImpl* OzmPointArray::Transform(double dZeroTol, const double* adMatrix) try {
    TransformPoints(m_zPoints, dZeroTol, adMatrix);
    return this;
} catch (...) {
    RethrowLogged("OzmPointArray::Transform");
}

// The copy comes from a plain new, so the caller has to take ownership.
OzmMultiPointImpl* OzmPointArray::CreateClone() try { return new OzmPointArray(*this); } catch (...) {
    RethrowLogged("OzmPointArray::CreateClone");
}

std::int32_t OzmPointArray::GetRequiredIndexSizeForNoxInternalUse() const {
    return OzmPolygonIndexUtil::GetBitLength(m_zPoints.size());
}

// Swapping with an empty temporary also releases the memory, which clear() would keep as capacity.
void OzmPointArray::ClearAll() { std::vector<_qh_vec>().swap(m_zPoints); }

// The caller's vector receives the former points; nothing is copied.
void OzmPointArray::SwapPointVec_OnlyForSerialize(std::vector<_qh_vec>& zPoints) { m_zPoints.swap(zPoints); }

OzmArchive& operator<<(OzmArchive& ar, const OzmPointArray& zArray) { return ar << zArray.m_zPoints; }

OzmArchive& operator>>(OzmArchive& ar, OzmPointArray& zArray) { return ar >> zArray.m_zPoints; }

}  // namespace ozn
