#include "ozn/model/object/OzmHeaderManager.h"

#include <utility>

#include "ozn/model/object/OzmObjectHeader.h"
#include "ozn_model/archive/FlatPointerMap.h"

namespace ozn {

OzmHeaderManager& s_headerManager = *new OzmHeaderManager;

OzmHeaderManager::OzmHeaderManager() : m_pzRegistrationCounts(std::make_unique<Counts>()) {}

OzmHeaderManager::OzmHeaderManager(const OzmHeaderManager& other)
    : m_pzRegistrationCounts(std::make_unique<Counts>(*other.m_pzRegistrationCounts)),
      m_bKeepHeader(other.m_bKeepHeader) {}

OzmHeaderManager& OzmHeaderManager::operator=(const OzmHeaderManager& other) {
    *m_pzRegistrationCounts = *other.m_pzRegistrationCounts;
    m_bKeepHeader = other.m_bKeepHeader;
    return *this;
}

OzmHeaderManager::~OzmHeaderManager() { DeleteAllKeptHaederForUbrInternalUse(); }

void OzmHeaderManager::Register(OzmObjectHeader* pHeader) { ++(*m_pzRegistrationCounts)[pHeader]; }

void OzmHeaderManager::Revoke(OzmObjectHeader* pHeader) {
    if (m_pzRegistrationCounts->Get(pHeader) > 1) {
        --(*m_pzRegistrationCounts)[pHeader];
        return;
    }
    m_pzRegistrationCounts->Erase(pHeader);
    if (!pHeader->GetObject()) FreeOrPark(pHeader);
}

void OzmHeaderManager::DestroyObject(OzmObjectHeader* pHeader) {
    if (m_pzRegistrationCounts->Get(pHeader) == 0) FreeOrPark(pHeader);
}

void OzmHeaderManager::SetKeepHeaderEachUndoSessionForUbrInternalUse(bool bKeep) {
    s_headerManager.m_bKeepHeader = bKeep;
}

void OzmHeaderManager::DeleteAllKeptHaederForUbrInternalUse() {
    for (OzmObjectHeader* pHeader : std::exchange(m_zKeptHeaders, {})) delete pHeader;
}

void OzmHeaderManager::FreeOrPark(OzmObjectHeader* pHeader) {
    // A listener may have kept a pointer to the dying object. Its release brings the header back here.
    pHeader->m_bOutlivesObject = pHeader->GetRefCount() != 0;
    if (pHeader->m_bOutlivesObject) return;

    if (m_bKeepHeader) {
        m_zKeptHeaders.push_back(pHeader);
    } else {
        delete pHeader;
    }
}

}  // namespace ozn
