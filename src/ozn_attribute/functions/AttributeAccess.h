#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/utility/core/OzuMemory.h"

// What the attribute functions and the facades share.

namespace ozn {

/// The relation from an attribute to the elements it is attached to.
inline constexpr char kRelatedElementKey[] = "$RelElem";

/// Fails for an element that has outlived its session.
OzmModelSessionPtr RequireSession(const OzmElement& zElement);
bool IsModelComponent(const OzmElementPtr& pzElement);
OzmAttributePtr CreateAttributeOfType(OzmElementOwner& zOwner, _tag_TQ_ATTR_TYPE eType);

/// The element that takes the attributes of a TEdge, loop, TFace or shell: null while that is not set.
/// Any other element takes its own.
OzmElementPtr GetAttributeCarrier(const OzmElementPtr& pzElement);
/// OzaAttachAttribute, failing when nothing was attached.
void AttachOrFail(const OzmElementPtr& pzElement, const OzmAttributePtr& pzAttribute);

/// Whether the attribute's type has its values read padded.
bool IsKeep1LineLength(const OzmAttribute& zAttribute);
std::string GetLineKey(const OzmAttribute& zAttribute, std::int32_t iLine);
/// The one-line values of the property lines with that key, in order.
std::vector<std::string> GetLineValues(const OzmAttribute& zAttribute, std::string_view strKey, bool bPad = false);
/// Adds one property line for each piece between line feeds, empty ones included.
void AddTextLines(const OzmAttributePtr& pzAttribute, const char* acKey, std::string_view strText);
/// The lines joined by line feeds, for OzaFreeMemory; null when there are none.
char* AllocateJoinedText(const std::vector<std::string>& zLines);

/// A copy for OzaFreeMemory; null when there are no items.
template <class T>
T** AllocatePointerArray(const std::vector<T*>& zItems) {
    T** ppItems = static_cast<T**>(OzaCallocMemory(zItems.size(), sizeof(T*)));
    std::copy(zItems.begin(), zItems.end(), ppItems);
    return ppItems;
}

}  // namespace ozn
