#pragma once

#include <cstddef>

#include "ozn/Export.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/utility/core/OzuMemory.h"

// Texts under keys of at most 20 bytes, kept in notes attached to an element: one note for each key. A text is never
// overwritten; to change it, delete its note. Lines lose their trailing spaces.
//
// A TEdge shares the texts of its edge, a loop or TFace those of its face, and a shell those of its volume.

namespace ozn {

/// The bytes that the buffer of a one-line text must have.
inline constexpr std::size_t OZM_ELEMENT_PROPERTY_BUFFER_SIZE = 260;

/// The first line, or the empty text. `acLabel` holds 260 bytes: a longer line is cut between two characters.
OZN_API void OzaGetElementProperty(OzmElementPtr pzElement, const char* acKey, char* acLabel, bool* pbExist);
/// All lines, joined by line feeds, or null. Free the text with OzaFreeMemory.
OZN_API void OzaGetElementProperty2(OzmElementPtr pzElement, const char* acKey, char** ppcText, bool* pbExist);

/// Stores one line, with spaces for line feeds. `*pbAlreadySet` tells that another text is there and stays.
/// `ppzAttr`, if given, receives the new note or that of the other text; it is left alone when this text is there.
OZN_API void OzaSetElementProperty(OzmElementPtr pzElement, const char* acKey, const char* acValue, bool* pbAlreadySet,
                                   OzmAttributePtr* ppzAttr);
/// Stores several lines. Here any text that is there, an equal one too, counts as already set.
OZN_API void OzaSetElementProperty2(OzmElementPtr pzElement, const char* acKey, const char* acValue, bool* pbAlreadySet,
                                    OzmAttributePtr* ppzAttr);

}  // namespace ozn
