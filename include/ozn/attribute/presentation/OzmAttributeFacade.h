#pragma once

#include "ozn/Export.h"
#include "ozn/model/attribute/OzmAttribute.h"

namespace ozn {

/// A view of an attribute of one fixed type. All data are the attribute's, and are saved, copied and undone with it.
///
/// Copies share the attribute. A facade follows it through undo and redo; while the attribute's creation is undone,
/// the operations fail.
class OZN_API OzmAttributeFacade {
public:
    virtual ~OzmAttributeFacade();

    bool operator==(const OzmAttributeFacade& zOther) const { return m_pzAttribute == zOther.m_pzAttribute; }
    operator OzmAttributePtr() const { return m_pzAttribute; }

protected:
    /// Fails for null, and for another type than `eType`, which the message calls `acTypeName`.
    OzmAttributeFacade(OzmAttributePtr pzAttribute, _tag_TQ_ATTR_TYPE eType, const char* acTypeName);
    OzmAttributeFacade(const OzmAttributeFacade&) = default;
    OzmAttributeFacade& operator=(const OzmAttributeFacade&) = default;

    /// Fails when the attribute is gone.
    OzmAttribute& GetAttribute() const;

    OzmAttributePtr m_pzAttribute;
};

}  // namespace ozn
