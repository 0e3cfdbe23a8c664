#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/attribute/OzmAttribute.h"

// Creating attributes, and attaching them to the elements they describe by the relation "$RelElem".
// Nothing is rolled back: after a failure the attribute stays in its owner, with the relations made so far.

namespace ozn {

/// Reserves five data lines. Log types are refused.
OZN_API void OzaCreateAttribute(_tag_TQ_ATTR_TYPE eType, OzmElementOwnerPtr pzOwner, OzmAttributePtr* ppzAttr);

/// Unless the attribute depends on its element (OzaIsElmDependentAttr), a TEdge stands for its edge, a loop or TFace
/// for its face and a shell for its volume, and the only other elements accepted are vertices, edges, TSurfaces, faces,
/// volumes, attributes, and those that take direct links. The model's own component is always refused.
///
/// A flag, which may be null, becomes 1 when nothing was attached: the first when there is no such element or the
/// plug-in refuses the link, the second when `bCheckLink` finds the link there. Unchecked, that link is moved last.
OZN_API void OzaAttachAttribute2(OzmElementPtr pzElement, OzmAttributePtr pzAttribute, std::int32_t bCheckLink,
                                 std::int32_t* pbAttachedElemNotExist, std::int32_t* pbAttrIsLinked);
/// The same with the check.
OZN_API void OzaAttachAttribute(OzmElementPtr pzElement, OzmAttributePtr pzAttribute,
                                std::int32_t* pbAttachedElemNotExist, std::int32_t* pbAttrIsLinked);
/// The same as OzaAttachAttribute2, and the element becomes the first that the attribute describes.
OZN_API void OzaAttachFirstAttribute(OzmElementPtr pzElement, OzmAttributePtr pzAttribute, std::int32_t bCheckLink,
                                     std::int32_t* pbAttachedElemNotExist, std::int32_t* pbAttrIsLinked);

/// Creates an attribute and attaches it to each element; it fails at one that cannot be attached or comes twice.
/// `ppzAttr` may be null.
OZN_API void OzaCreateAttributeWithRelElm2(_tag_TQ_ATTR_TYPE eType, OzmElementOwnerPtr pzOwner, std::int32_t nElement,
                                           const OzmElementPtr* apzElement, OzmAttributePtr* ppzAttr);
/// The same in the representation that holds all the elements, or else in the model's own component. Components and
/// assembly instances do not mix with other elements. The model's own component, given alone, counts as no element.
///
/// Elements of several representations need a plug-in that allows links between owners.
OZN_API void OzaCreateAttributeWithRelElm(_tag_TQ_ATTR_TYPE eType, std::int32_t nElement,
                                          const OzmElementPtr* apzElement, OzmModelSessionPtr pzModel,
                                          OzmAttributePtr* ppzAttr);

}  // namespace ozn
