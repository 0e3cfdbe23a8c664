#include <algorithm>
#include <utility>

#include "ozn/model/undo/OzmOpMemento.h"

namespace ozn {
namespace {

bool st_IsStepOfItsOwn(const OzmOpMemento& zMemento, bool bExcludeSkipped) {
    return !zMemento.IsSmartPtrOp() && !(bExcludeSkipped && zMemento.IsSkipFlgExist());
}

}  // namespace

OzmOpMementoDeque::OzmOpMementoDeque() = default;

OzmOpMementoDeque::~OzmOpMementoDeque() { Clear(); }

void OzmOpMementoDeque::SetStorageFolderPath(const char* pszFolder, OzmHasAvailableSpaceFunc pfnHasAvailableSpace) {
    m_strStorageFolder = pszFolder ? pszFolder : "";
    m_pfnHasAvailableSpace = pfnHasAvailableSpace;
}

OzmOpMemento* OzmOpMementoDeque::OnCreateMemento() { return new OzmOpMemento(this); }

OzmOpMemento* OzmOpMementoDeque::GetCurrentMemento() {
    if (!m_pzCurrent) {
        // A listener that hears of a failed storage file may edit the model, and so open the step before we do.
        std::unique_ptr<OzmOpMemento> pzNew(OnCreateMemento());
        if (!m_pzCurrent) m_pzCurrent = std::move(pzNew);
    }
    return m_pzCurrent.get();
}

bool OzmOpMementoDeque::EndCurrentMemento() {
    if (!m_pzCurrent || m_pzCurrent->IsEmpty()) {
        m_pzCurrent.reset();
        return false;
    }
    m_zClosed.push_back(std::move(m_pzCurrent));
    return true;
}

int OzmOpMementoDeque::GetCount(bool bExcludeSkipped) const {
    if (m_zClosed.empty()) return m_pzCurrent && !(bExcludeSkipped && m_pzCurrent->IsSkipFlgExist()) ? 1 : 0;
    const auto counts = [&](const auto& pzMemento) {
        return pzMemento && st_IsStepOfItsOwn(*pzMemento, bExcludeSkipped);
    };
    return 1 + static_cast<int>(std::count_if(m_zClosed.begin() + 1, m_zClosed.end(), counts)) + counts(m_pzCurrent);
}

void OzmOpMementoDeque::SetCount(int nCount) {
    if (std::cmp_less_equal(m_zClosed.size() + IsStoring(), nCount)) return;
    for (int nSteps = GetCount(true); nSteps > nCount && !m_zClosed.empty();) {
        PopFront();
        // The oldest step always counts, so the number falls only if the new oldest had counted before.
        if (!m_zClosed.empty() && st_IsStepOfItsOwn(*m_zClosed.front(), true)) --nSteps;
    }
}

std::unique_ptr<OzmOpMemento> OzmOpMementoDeque::TakeBack() {
    if (m_zClosed.empty()) return nullptr;
    std::unique_ptr<OzmOpMemento> pzBack = std::move(m_zClosed.back());
    m_zClosed.pop_back();
    return pzBack;
}

void OzmOpMementoDeque::PopFront() {
    if (m_zClosed.empty()) return;
    const std::unique_ptr<OzmOpMemento> pzFront = std::move(m_zClosed.front());
    m_zClosed.pop_front();
}

OzmOpMemento* OzmOpMementoDeque::Find(std::uint64_t nId) const {
    const auto it =
        std::find_if(m_zClosed.rbegin(), m_zClosed.rend(), [nId](const auto& pz) { return pz->GetID() == nId; });
    return it == m_zClosed.rend() ? nullptr : it->get();
}

bool OzmOpMementoDeque::SetSkipFlg(OzmOpMemento* pzMemento, bool bSkip) {
    return std::any_of(m_zClosed.rbegin(), m_zClosed.rend(), [=](const auto& pz) { return pz.get() == pzMemento; }) &&
           pzMemento->SetSkipFlg(bSkip);
}

bool OzmOpMementoDeque::IsIncluded(const OzmObjectHeader* pHeader) const {
    const auto includes = [pHeader](const auto& pzMemento) { return pzMemento && pzMemento->IsIncluded(pHeader); };
    return includes(m_pzCurrent) || std::any_of(m_zClosed.rbegin(), m_zClosed.rend(), includes);
}

bool OzmOpMementoDeque::Clear() {
    while (!m_zClosed.empty()) PopFront();
    m_pzCurrent.reset();
    return true;
}

}  // namespace ozn
