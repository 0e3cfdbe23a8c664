#include "ozn/model/brep/topology/OzmBrepCommon.h"

#include <utility>

#include "ozn/model/object/OzmObjectPlugin.h"

namespace ozn {

std::int32_t OzmBrepScratchSlots::GetDummyForNoxInternalUse(std::int32_t iIndex) const {
    OZN_ASSERT(iIndex == 0 || iIndex == 1);
    return m_aiSlots[iIndex];
}

void OzmBrepScratchSlots::SetDummyForNoxInternalUse(std::int32_t iIndex, std::int32_t iValue) {
    OZN_ASSERT(iIndex == 0 || iIndex == 1);
    m_aiSlots[iIndex] = iValue;
}

void OzmBrepScratchMesh::FreeMesh(const OzmObject& zElement, const char* pszLogName) noexcept try {
    if (m_pMesh) zElement.GetObjectPlugin()->OnFreeMeshData(std::exchange(m_pMesh, nullptr));
} catch (...) {
    OzuErrorLog::ErrorClear(pszLogName, 0, "unexpected exception");
}

}  // namespace ozn
