#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/utility/core/OzuMemory.h"

// An attribute's property lines as C strings. Keys compare by their bytes, and values come in one-line form.
// Free an array of texts with OzaFreeDoubleArray; an empty one is null.

namespace ozn {

/// All lines, padded if the attribute's type asks for it. The outputs may be null.
OZN_API void OzaGetAttributeAllProperty(OzmAttributePtr pzAttr, std::int32_t* pnCount, char*** pppKey,
                                        char*** pppValue);
/// The values of the lines with that key. `pppValue` may be null.
OZN_API void OzaGetAttributeOneProperty(OzmAttributePtr pzAttr, const char* acKey, std::int32_t* pnCount,
                                        char*** pppValue);
/// The same with the caller's choice of padding.
OZN_API void OzaGetAttributeOneProperty2(OzmAttributePtr pzAttr, const char* acKey, std::int32_t bKeepLineLength,
                                         std::int32_t* pnCount, char*** pppValue);
/// The first value, unpadded and cut to `nBufferSize - 1` bytes; the empty text when there is none.
/// The buffer may be null.
OZN_API void OzaGetAttributeOnePropertyValue(OzmAttributePtr pzAttr, const char* acKey, std::int32_t nBufferSize,
                                             std::int32_t* pbFound, char* acBuffer);

/// These two append a line unannounced, as OzmAttribute::AddRyl2Property does.
OZN_API void OzaAddAttributeProperty(OzmAttributePtr pzAttr, const char* acKey, const char* acValue,
                                     std::int32_t iMode);
/// For notes only. The value is stored as a single line.
OZN_API void OzaAddNoteProperty(OzmAttributePtr pzAttr, const char* acKey, const char* acValue);

/// The elements related under a key, with references as they are. Returns 0, or -1 when there are none.
/// The array, which is optional, counts no references; free it with OzaFreeMemory.
OZN_API std::int32_t OzaGetAttributeElementProperty(OzmAttribute* pzAttribute, const OzmPropertyKey& zKey,
                                                    std::int32_t* pnElement, OzmElement*** pppzElement);

}  // namespace ozn
