#include "ozn/model/session/OzmSessionHandle.h"

#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/session/OzmModelSession.h"

namespace ozn {

OzmSessionHandle::OzmSessionHandle(OzmModelSession* pzSession) noexcept
    : m_pzFamily(pzSession ? pzSession->GetObjectFamily() : nullptr) {
    if (m_pzFamily) m_pzFamily->IncRef();
}

OzmSessionHandle::OzmSessionHandle(const OzmSessionHandle& other) noexcept : OzmSessionHandle(other.Get()) {}

OzmSessionHandle::~OzmSessionHandle() {
    if (m_pzFamily) m_pzFamily->DecRef();
}

OzmModelSession* OzmSessionHandle::Get() const noexcept { return m_pzFamily ? m_pzFamily->GetModelSession() : nullptr; }

}  // namespace ozn
