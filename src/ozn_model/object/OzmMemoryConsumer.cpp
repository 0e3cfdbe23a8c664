#include "ozn_model/object/OzmMemoryConsumer.h"

#include <cstdlib>
#include <ctime>

namespace ozn {
namespace {

constexpr std::uint64_t kMaxDraw = 32767;
/// Beyond this total, of which the low 16 bits do not count, blocks are small.
constexpr std::uint64_t kLargeBlockLimit = 0x17FFE0000;

bool st_IsRequested() {
    const char* pszMode = std::getenv("UXA_MEMORY_CONSUME_MODE");
    return pszMode && std::strtoll(pszMode, nullptr, 10) >= 1;
}

}  // namespace

OzmMemoryConsumer::OzmMemoryConsumer() : m_zRandom(static_cast<std::uint32_t>(std::time(nullptr))) {}

OzmMemoryConsumer* OzmMemoryConsumer::GetIfEnabled() {
    static OzmMemoryConsumer* const s_pzInstance = st_IsRequested() ? new OzmMemoryConsumer : nullptr;
    return s_pzInstance;
}

std::uint64_t OzmMemoryConsumer::DrawSize() {
    const auto draw = [this]() -> std::uint64_t { return m_zRandom() & kMaxDraw; };
    if ((m_nTotal & ~std::uint64_t{0xFFFF}) > kLargeBlockLimit) return draw();
    return (draw() + draw() + draw() + draw()) * kMaxDraw;
}

void OzmMemoryConsumer::Allocate(const void* pOwner) {
    Block& zBlock = m_zBlocks[pOwner];
    const std::uint64_t nSize = DrawSize();
    zBlock.pMemory = std::malloc(nSize);
    zBlock.nSize = zBlock.pMemory ? nSize : 0;
    m_nTotal += zBlock.nSize;
}

void OzmMemoryConsumer::Free(const void* pOwner) noexcept {
    const auto it = m_zBlocks.find(pOwner);
    if (it == m_zBlocks.end()) return;
    std::free(it->second.pMemory);
    m_nTotal -= it->second.nSize;
    m_zBlocks.erase(it);
}

}  // namespace ozn
