/*
 * Orders the listed entries of a bucket by section, and clears the lists either in full or down to
 * the spared entries.
 */
#include "ozn_model/mesh/edit/OzmTgIndexMap.h"

#include <algorithm>
#include <bit>

namespace ozn {

// A bucket is mostly one section's, so a stable insertion sort has little to do and allocates nothing.
void OzmTgIndexMap::SortBySection(std::vector<std::int64_t>& entries) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it == entries.begin() || SectionOf(it[-1]) <= SectionOf(*it)) continue;
        // upper_bound steps past equal sections, which keeps their order: with sections 3, 5, 3
        // the last entry moves between the first two.
        std::rotate(std::ranges::upper_bound(entries.begin(), it, SectionOf(*it), {}, SectionOf), it, it + 1);
    }
}

void OzmTgIndexMap::Clear(bool bAll) {
    const auto unlist = [&](std::int64_t entry) {
        const auto listed = m_zListed.find(SectionOf(entry));
        listed->second.m_zLocals[tg::LocalOf(entry)] = false;
        if (--listed->second.m_nLocals == 0) m_zListed.erase(listed);
    };
    for (std::uint64_t used = m_iUsedBuckets; used != 0; used &= used - 1) {
        Bucket& bucket = m_azBucket[std::countr_zero(used)];
        if (bAll) {
            bucket.m_aiRecent = {kNoSection, kNoSection};
            bucket.m_viEntry.clear();
            continue;
        }
        for (const std::int64_t entry : bucket.m_viEntry) {
            if (!bucket.IsSpared(entry)) unlist(entry);
        }
        std::erase_if(bucket.m_viEntry, [&](std::int64_t entry) { return !bucket.IsSpared(entry); });
    }
    if (bAll) {
        m_zListed.clear();
        // Only a full clearing may drop the bits. Add sets a bucket's bit only when its latest
        // section changes, so spared entries could otherwise be passed over.
        m_iUsedBuckets = 0;
    }
    // The partial clearing may have erased the node that m_pLastListed points to, so the next Add
    // has to look its section up again.
    m_iLastSection = kNoSection;
    m_nCount = 0;
}

}  // namespace ozn
