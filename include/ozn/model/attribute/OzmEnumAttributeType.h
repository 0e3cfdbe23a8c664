#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

/// The type code of an attribute in the neutral attribute format. Any number is accepted: `_tag_TQ_ATTR_TYPE{7}`.
enum _tag_TQ_ATTR_TYPE : std::int32_t {
    TQ_NOTE = 6,
    TQ_USER_ATTR = 23,
    TQ_CAMERA = 26,
    TQ_CAMERA_FOLDER = 30005,
    OZL_LAYER_FILTER = 30006,
    HWD_COMP_OCCTREE_ELEM_GROUP = 30025,
};

/// The fixed facts about an attribute type. No query fails: a code that the format does not know gets the usual answer.
class OZN_API OzmEnumAttributeType {
public:
    OzmEnumAttributeType(_tag_TQ_ATTR_TYPE eType) : m_eType(eType) {}
    OzmEnumAttributeType(const OzmEnumAttributeType&) = default;
    OzmEnumAttributeType& operator=(const OzmEnumAttributeType&) = default;
    virtual ~OzmEnumAttributeType();

    int IntValue() const { return m_eType; }

    /// The number of data lines that every attribute of the type has; -1 where the format fixes none.
    /// Here alone, a code above 100000 stands for the code that is 100000 less.
    std::int32_t GetRyl2DataLenBase() const;
    /// 1 when the cards of a property value run on into one line, 0 when each is a line of its own.
    std::int32_t GetRyl2PropertyRightCutFlag() const;
    bool IsLogAttribute() const;
    bool IsHiddenAttribute() const;
    /// Whether the attribute means something although it describes no element.
    bool HasMeaningIndependently() const;
    /// `pbFlag`, if given, receives false for the few dependent types that the format sets apart, else true.
    bool IsDependentOnElement(bool* pbFlag) const;
    bool IsAddNewAttrUseToExistingAttribute() const;
    /// Whether the lines of a property value are read padded to 80 columns.
    bool IsKeep1LineLengthOfAttributeProperty() const;

private:
    _tag_TQ_ATTR_TYPE m_eType;
};

}  // namespace ozn
