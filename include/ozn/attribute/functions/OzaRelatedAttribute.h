#pragma once

#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/attribute/OzmAttribute.h"

// Which attributes describe an element, and which representation holds it.

namespace ozn {

/// Whether the attribute belongs to exactly the element it is attached to. A note does when one of its lines is a part
/// property such as "PART_NAME"; for any other attribute the type decides.
OZN_API void OzaIsElmDependentAttr(OzmAttributePtr pzAttribute, std::int32_t* pbIsDependent);
/// `pbFlag`, if given, receives the flag of OzmEnumAttributeType::IsDependentOnElement; 0 for a note.
OZN_API void OzaIsElmDependentAttr2(OzmAttributePtr pzAttribute, std::int32_t* pbIsDependent, std::int32_t* pbFlag);

/// Appends the attributes of one type that are attached to the element. For the model's own component, these are its
/// attributes that are attached to nothing.
OZN_API void OzaGetElmRelatedAttribute2(OzmElementPtr pzElement, _tag_TQ_ATTR_TYPE eType,
                                        std::vector<OzmAttributePtr>* pzAttributeArray);
OZN_API void OzaGetElementUserAttribute(OzmElementPtr pzElement, std::vector<OzmAttributePtr>* pzAttributeArray);

/// The representation that holds a B-rep element or an attribute, or that is the element. Otherwise null, with
/// `*pbIsModelAttribute` true for an attribute and `*pbIsBrepElement` false for anything else.
/// Fails for a B-rep element outside all representations.
OZN_API void OzaGetElementBody(OzmElementPtr pzElement, OzmCompRepPtr* ppzCompRep, bool* pbIsModelAttribute,
                               bool* pbIsBrepElement);
/// What OzaGetElementBody gives for all the elements. It is null, and one flag false, from the first element on that
/// gives something else or is no B-rep element.
OZN_API void OzaGetElementCommonBody(std::int32_t nElement, const OzmElementPtr* apzElement, OzmCompRepPtr* ppzCompRep,
                                     bool* pbCommonParentBodyExist, bool* pbIsBrepElement);

}  // namespace ozn
