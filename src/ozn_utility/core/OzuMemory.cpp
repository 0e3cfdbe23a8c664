#include "ozn/utility/core/OzuMemory.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

void* OzaCallocMemory(std::size_t count, std::size_t size) try {
    if (count == 0 || size == 0) return nullptr;
    void* pAllocated = std::calloc(count, size);
    OZN_REQUIRE(pAllocated, "pAllocated != NULL");
    return pAllocated;
} catch (...) {
    RethrowLogged("OzaCallocMemory");
}

void OzaFreeMemory(void** ppMemory) {
    if (ppMemory) std::free(std::exchange(*ppMemory, nullptr));
}

void OzaFreeDoubleArray(std::int32_t rowCount, void*** pppRows) {
    if (!pppRows || !*pppRows) return;
    for (std::int32_t row = 0; row < rowCount; ++row) OzaFreeMemory(&(*pppRows)[row]);
    OzaFreeMemory(pppRows);
}

void OzaReallocMemory(std::size_t oldCount, std::size_t size, std::size_t newCount, void** ppMemory) try {
    OZN_REQUIRE(ppMemory, "ppMemory != NULL");
    if (newCount < oldCount || newCount == 0 || size == 0) return;
    void* pNewMemory = std::calloc(newCount, size);
    OZN_REQUIRE(pNewMemory, "pNewMemory != NULL");
    if (*ppMemory) std::memcpy(pNewMemory, *ppMemory, oldCount * size);
    OzaFreeMemory(ppMemory);
    *ppMemory = pNewMemory;
} catch (...) {
    RethrowLogged("OzaReallocMemory");
}

void OzaAddFreeMemFuncAtExitApp(void (*)()) {}

void OzaFreeMemAtExitApp() {}

}  // namespace ozn
