#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ozn {

/// A hash map from addresses to small values, in one array. Nothing is ever removed, and null is not a key.
template <class Value>
class FlatPointerMap {
public:
    /// The key's value, or a value-initialised one.
    Value Get(const void* pKey) const { return m_zSlots[Probe(pKey)].value; }

    /// The reference lasts until the next call.
    Value& operator[](const void* pKey) {
        if (2 * m_nSize >= m_zSlots.size()) Grow();
        Slot& zSlot = m_zSlots[Probe(pKey)];
        if (!zSlot.pKey) {
            zSlot.pKey = pKey;
            ++m_nSize;
        }
        return zSlot.value;
    }

private:
    struct Slot {
        const void* pKey = nullptr;
        Value value{};
    };

    static constexpr int kInitialBits = 3;

    /// The key's slot, or the free one where it belongs. Each kilobyte of memory is scattered as a whole, so that
    /// objects made one after the other, and the handles inside them, share cache lines of the table.
    std::size_t Probe(const void* pKey) const {
        const auto nAddress = reinterpret_cast<std::uintptr_t>(pKey);
        const std::size_t nMask = m_zSlots.size() - 1;
        std::size_t i = (((nAddress >> 10) * 0x9E3779B97F4A7C15u >> m_nShift) + ((nAddress >> 5) & 31)) & nMask;
        while (m_zSlots[i].pKey && m_zSlots[i].pKey != pKey) i = (i + 1) & nMask;
        return i;
    }

    void Grow() {
        const std::vector<Slot> zOld = std::exchange(m_zSlots, std::vector<Slot>(2 * m_zSlots.size()));
        --m_nShift;
        for (const Slot& zSlot : zOld) {
            if (zSlot.pKey) m_zSlots[Probe(zSlot.pKey)] = zSlot;
        }
    }

    std::vector<Slot> m_zSlots = std::vector<Slot>(1 << kInitialBits);
    std::size_t m_nSize = 0;
    int m_nShift = 64 - kInitialBits;
};

}  // namespace ozn
