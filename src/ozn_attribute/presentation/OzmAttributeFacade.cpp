/*
 * Holds one attribute and checks its type on construction; the constructor reads it through
 * GetAttribute, so the null check there comes before the type check and before each later access.
 */
#include "ozn/attribute/presentation/OzmAttributeFacade.h"

#include <string>
#include <utility>

namespace ozn {

OzmAttributeFacade::OzmAttributeFacade(OzmAttributePtr pzAttribute, _tag_TQ_ATTR_TYPE eType, const char* acTypeName)
    : m_pzAttribute(std::move(pzAttribute)) {
    OZN_REQUIRE(GetAttribute().GetAttributeType() == eType,
                (std::string("m_pzAttribute->GetAttributeType() == ") + acTypeName).c_str());
}

OzmAttributeFacade::~OzmAttributeFacade() = default;

OzmAttribute& OzmAttributeFacade::GetAttribute() const {
    OZN_ASSERT(!m_pzAttribute.IsNull());
    return *m_pzAttribute;
}

}  // namespace ozn
