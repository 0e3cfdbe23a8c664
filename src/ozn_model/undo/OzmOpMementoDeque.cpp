#include <algorithm>
#include <utility>

#include "ozn/model/undo/OzmOpMemento.h"

namespace ozn {
namespace {

/// Whether a step begins at `zMemento`, which follows `pzBefore` (null for the oldest, which always begins one). A
/// deletion by smart pointer goes back with the step before it. A skipped record of the undo side goes back with the
/// record after it; one of the redo side goes forward with the record before it.
bool st_BeginsStep(const OzmOpMemento* pzBefore, const OzmOpMemento& zMemento, bool bExcludeSkipped,
                   bool bSkipJoinsLater) {
    if (!pzBefore) return true;
    if (zMemento.IsSmartPtrOp()) return false;
    if (!bExcludeSkipped) return true;
    return !(bSkipJoinsLater ? pzBefore->IsSkipFlgExist() : zMemento.IsSkipFlgExist());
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
    int nSteps = 0;
    const OzmOpMemento* pzBefore = nullptr;
    for (const std::unique_ptr<OzmOpMemento>& pzMemento : m_zClosed) {
        nSteps += st_BeginsStep(pzBefore, *pzMemento, bExcludeSkipped, m_bSkipJoinsLater);
        pzBefore = pzMemento.get();
    }
    return nSteps + (m_pzCurrent && st_BeginsStep(pzBefore, *m_pzCurrent, bExcludeSkipped, m_bSkipJoinsLater));
}

void OzmOpMementoDeque::SetCount(int nCount) {
    if (std::cmp_less_equal(m_zClosed.size() + IsStoring(), nCount)) return;
    for (int nSteps = GetCount(true); nSteps > nCount && !m_zClosed.empty();) {
        // The oldest record always begins a step, so the number falls only once what is left begins with one that
        // began a step before; until then the records that go are parts of one step.
        const OzmOpMemento* pzFront = m_zClosed.front().get();
        const OzmOpMemento* pzNext = m_zClosed.size() > 1 ? m_zClosed[1].get() : m_pzCurrent.get();
        const bool bNextBegan = pzNext && st_BeginsStep(pzFront, *pzNext, true, m_bSkipJoinsLater);
        PopFront();
        if (bNextBegan) --nSteps;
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
