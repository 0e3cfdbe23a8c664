#pragma once

#include <cstdint>
#include <random>
#include <unordered_map>

#include "ozn/Export.h"

namespace ozn {

/// Puts the process under memory pressure, for testing: each object header occupies an extra block of random size.
class OZN_API OzmMemoryConsumer {
public:
    /// The process's instance. Null unless UXA_MEMORY_CONSUME_MODE was 1 or more at the first call.
    static OzmMemoryConsumer* GetIfEnabled();

    void Allocate(const void* pOwner);
    void Free(const void* pOwner) noexcept;
    std::uint64_t GetTotal() const noexcept { return m_nTotal; }

private:
    struct Block {
        void* pMemory = nullptr;
        std::uint64_t nSize = 0;
    };

    OzmMemoryConsumer();
    std::uint64_t DrawSize();

    std::mt19937 m_zRandom;  // our own, so that the caller's rand() is not disturbed
    std::unordered_map<const void*, Block> m_zBlocks;
    std::uint64_t m_nTotal = 0;
};

}  // namespace ozn
