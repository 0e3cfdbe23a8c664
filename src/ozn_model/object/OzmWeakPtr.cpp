#include "ozn/model/object/OzmWeakPtr.h"

#include <memory>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/object/OzmHeaderManager.h"

namespace ozn {

OzmWeakPtrCore::OzmWeakPtrCore(OzmObjectHeader* pHeader) : m_pHeader(pHeader) {
    if (pHeader) s_headerManager.Register(pHeader);
}

OzmWeakPtrCore::~OzmWeakPtrCore() {
    if (m_pHeader) s_headerManager.Revoke(m_pHeader);
}

void OzmWeakPtrCore::SerializeForUndo(OzmArchive& ar) {
    if (ar.IsStoring()) {
        const bool bKept = m_pHeader && ar.KeepAlive(std::make_shared<OzmWeakPtrCore>(*this));
        ar << (bKept ? m_pHeader->GetID() : std::uint64_t{0});
    } else {
        *this = OzmWeakPtrCore(OzmObjectHeader::FromID(ar.ReadValue<std::uint64_t>()));
    }
}

}  // namespace ozn
