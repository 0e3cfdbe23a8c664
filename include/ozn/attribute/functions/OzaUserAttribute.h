#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/utility/core/OzuMemory.h"

// User attributes: a key with a value type, and optionally a value of several lines and a subtype, all the caller's
// own.

namespace ozn {

/// The value types are 0 to 5. The library knows the meaning of one only.
enum _tag_TQ_USER_ATTRIBUTE_TYPE : std::int32_t {
    TQ_USER_ATTRIBUTE_UNREADABLE = -1,  ///< What a stored type that is no number reads as.
    TQ_USER_ATTRIBUTE_BOOL = 3,         ///< Any value but "0" is stored as "1".
};

/// Creates one that is attached to nothing. `acValue` and `ppzAttr` may be null.
OZN_API void OzaCreateUserAttribute(OzmElementOwnerPtr pzOwner, std::int32_t iType, const char* acKey,
                                    const char* acValue, OzmAttributePtr* ppzAttr);
/// The same in the model's own component. The element is that component, or else a representation or occurrence tree,
/// to whose component the attribute is then attached.
OZN_API void OzaCreateModelUserAttribute(OzmElementPtr pzElement, std::int32_t iType, const char* acKey,
                                         const char* acValue, OzmAttributePtr* ppzAttr);

/// Appends the lines of a datum, unannounced, and replaces none. The value and the subtype may be null.
OZN_API void OzaSetUserAttributeData(OzmAttributePtr pzAttr, std::int32_t iType, const char* acKey, const char* acValue,
                                     const char* acSubType);

/// Every output may be null. A missing value or subtype gives null. Free the texts with OzaFreeMemory.
OZN_API void OzaGetUserAttributeData2(OzmAttributePtr pzAttr, _tag_TQ_USER_ATTRIBUTE_TYPE* peType, char** ppcKey,
                                      char** ppcValue, char** ppcSubType);
OZN_API void OzaGetUserAttributeData(OzmAttributePtr pzAttr, std::int32_t* piType, char** ppcKey, char** ppcValue);

}  // namespace ozn
