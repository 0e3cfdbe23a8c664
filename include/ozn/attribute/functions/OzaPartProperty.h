/*
 * Declares getter and setter pairs that give each descriptive text of a component a named function
 * over the keyed notes of OzaElementNote.h. The two sections follow the two forms there: one-line
 * texts go into a buffer the caller supplies, while texts of several lines come back as an
 * allocation the caller must free. Changing a text takes two steps, since its note has to be
 * deleted before the setter is called again.
 */
#pragma once

#include "ozn/Export.h"
#include "ozn/attribute/functions/OzaElementNote.h"

// The descriptive texts of a component. They are element properties under fixed keys, so a setter never overwrites:
// see OzaElementNote.h. The model's own component takes only the description and the two file names.

namespace ozn {

// ---- One line ----
// The buffer holds OZM_ELEMENT_PROPERTY_BUFFER_SIZE (260) bytes. The text comes without trailing blanks.

OZN_API void OzaGetConfigName(OzmElementPtr pzElement, char* acValue, bool* pbExist);
// The outcome depends on what is already there. With "A" stored, setting "B" reports already set,
// keeps "A" and hands out the note of "A" through `ppzAttr`, which is the one to delete before a
// retry. Setting "A" again leaves `ppzAttr` untouched, so initialise it before the call.
OZN_API void OzaSetConfigName(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                              OzmAttributePtr* ppzAttr);

OZN_API void OzaGetNativeFileName(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetNativeFileName(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                  OzmAttributePtr* ppzAttr);

OZN_API void OzaGetPartComment(OzmElementPtr pzElement, char* acValue, bool* pbExist);
// Line feeds become spaces: "a" and "b" on two lines read back as "a b". Use the description where
// the line structure has to survive.
OZN_API void OzaSetPartComment(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                               OzmAttributePtr* ppzAttr);

OZN_API void OzaGetPartDefinition(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetPartDefinition(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                  OzmAttributePtr* ppzAttr);

OZN_API void OzaGetPartNameProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetPartNameProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                    OzmAttributePtr* ppzAttr);

OZN_API void OzaGetPartNumberProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetPartNumberProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                      OzmAttributePtr* ppzAttr);

OZN_API void OzaGetPartRevisionProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetPartRevisionProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                        OzmAttributePtr* ppzAttr);

// A stored line of 300 bytes comes back as at most 259 and the terminating null, so a full buffer
// may hold a shortened text.
OZN_API void OzaGetPartSource(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetPartSource(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                              OzmAttributePtr* ppzAttr);

OZN_API void OzaGetPartVersionProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetPartVersionProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                       OzmAttributePtr* ppzAttr);

OZN_API void OzaGetTargetFileName(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetTargetFileName(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                  OzmAttributePtr* ppzAttr);

OZN_API void OzaGetPartLayer(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetPartLayer(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                             OzmAttributePtr* ppzAttr);

OZN_API void OzaGetMaterialProperty(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetMaterialProperty(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                    OzmAttributePtr* ppzAttr);

OZN_API void OzaGetBinName(OzmElementPtr pzElement, char* acValue, bool* pbExist);
OZN_API void OzaSetBinName(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet, OzmAttributePtr* ppzAttr);

// ---- Several lines ----
// Free the text with OzaFreeMemory.

OZN_API void OzaGetDescription(OzmElementPtr pzElement, char** ppcValue, bool* pbExist);
// Unlike the one-line setters, this reports already set even for an equal text: storing the same
// description twice raises the flag the second time.
OZN_API void OzaSetDescription(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                               OzmAttributePtr* ppzAttr);

// The result is null when there is no text, so test it or the flag before reading. Lines are
// joined by line feeds and have lost their trailing spaces, so the text may differ from what was
// passed in.
OZN_API void OzaGetChangeHistory(OzmElementPtr pzElement, char** ppcValue, bool* pbExist);
OZN_API void OzaSetChangeHistory(OzmElementPtr pzElement, const char* acValue, bool* pbAlreadySet,
                                 OzmAttributePtr* ppzAttr);

}  // namespace ozn
