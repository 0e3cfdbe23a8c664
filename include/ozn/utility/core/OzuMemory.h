#pragma once

#include <cstddef>
#include <cstdint>

#include "ozn/Export.h"

// Zero-filled plain arrays. Those that cross the library's interface are made and freed here.

namespace ozn {

/// Null when `count` or `size` is 0. Throws OzuRuntimeError when there is no memory.
OZN_API void* OzaCallocMemory(std::size_t count, std::size_t size);

/// Frees the block and sets the pointer to null. Null is accepted at either level.
OZN_API void OzaFreeMemory(void** ppMemory);

/// The same for a typed pointer, without the cast.
template <class T>
void OzaFreeMemory(T** ppMemory) {
    if (!ppMemory) return;
    void* pMemory = *ppMemory;
    OzaFreeMemory(&pMemory);
    *ppMemory = nullptr;
}

/// Frees the first `rowCount` rows and then the table that holds them.
OZN_API void OzaFreeDoubleArray(std::int32_t rowCount, void*** pppRows);

/// The same for typed rows, without the cast.
template <class T>
void OzaFreeDoubleArray(std::int32_t rowCount, T*** pppRows) {
    if (!pppRows) return;
    for (std::int32_t i = 0; *pppRows && i < rowCount; ++i) OzaFreeMemory(&(*pppRows)[i]);
    OzaFreeMemory(pppRows);
}

/// Moves the block to a larger one whose new part is zero. It never shrinks: a smaller count changes nothing.
OZN_API void OzaReallocMemory(std::size_t oldCount, std::size_t size, std::size_t newCount, void** ppMemory);

/// Owns a block from OzaCallocMemory: `std::unique_ptr<double[], OzuMemoryDeleter>`.
struct OZN_API OzuMemoryDeleter {
    void operator()(void* pMemory) const { OzaFreeMemory(&pMemory); }
};

// The library leaves its pools to the end of the process: these two register nothing and call nothing.
OZN_API void OzaAddFreeMemFuncAtExitApp(void (*pfnFree)());
OZN_API void OzaFreeMemAtExitApp();

}  // namespace ozn
