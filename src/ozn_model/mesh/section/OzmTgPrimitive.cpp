/*
 * Gives records in rich format their lists of indices and recycles the vectors through one static
 * array. Reset takes a pooled vector or allocates one and hands it out empty; ReturnToPool puts it
 * back or deletes it. Add and Remove use the list without looking whether there is one, so Reset
 * must have run first.
 */
#include "ozn/model/mesh/section/OzmTgPrimitive.h"

#include <algorithm>
#include <memory>

namespace ozn {
namespace {

using Entries = std::vector<std::int64_t>;

/// Enough for all that an edit scope keeps in rich format at a time.
constexpr std::size_t kPoolSize = 20000;
constexpr std::size_t kInitialCapacity = 8;
/// A list that grew beyond this is not worth keeping.
constexpr std::size_t kMaxPooledCapacity = 64;

constinit Entries* s_apPooled[kPoolSize] = {};
constinit std::size_t s_nPooled = 0;

Entries* st_TakeFromPool() {
    if (s_nPooled > 0) return s_apPooled[--s_nPooled];
    auto pEntries = std::make_unique<Entries>();
    pEntries->reserve(kInitialCapacity);
    return pEntries.release();
}

}  // namespace

OzmTgRichList::OzmTgRichList(const OzmTgRichList& other) : OzmTgRichList() {
    if (other.m_pEntries) Reset() = *other.m_pEntries;
}

std::vector<std::int64_t>& OzmTgRichList::Reset() {
    if (!m_pEntries) m_pEntries = st_TakeFromPool();
    m_pEntries->clear();
    return *m_pEntries;
}

void OzmTgRichList::Add(std::int64_t index) {
    if (std::ranges::find(*m_pEntries, index) == m_pEntries->end()) m_pEntries->push_back(index);
}

// The last entry fills the gap, so the order is not kept: removing 4 from 4, 7, 9 leaves 9, 7.
void OzmTgRichList::Remove(std::int64_t index) {
    if (const auto it = std::ranges::find(*m_pEntries, index); it != m_pEntries->end()) {
        *it = m_pEntries->back();
        m_pEntries->pop_back();
    }
}

void OzmTgRichList::ReturnToPool() noexcept {
    if (s_nPooled < kPoolSize && m_pEntries->capacity() <= kMaxPooledCapacity) {
        s_apPooled[s_nPooled++] = m_pEntries;
    } else {
        delete m_pEntries;
    }
    m_pEntries = nullptr;
}

}  // namespace ozn
