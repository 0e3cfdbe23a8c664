#pragma once

#include <unordered_map>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"

namespace ozn {

/// Notes, during a copy, which element became which. It keeps both alive.
///
/// An element may be inserted again only with the same counterpart. A lookup gives null for an element that is not
/// there, and a typed one also for a counterpart of another class. The typed forms do not call the virtual ones.
class OZN_API OzmElementMap {
public:
    OzmElementMap() = default;
    OzmElementMap(const OzmElementMap&) = default;
    OzmElementMap& operator=(const OzmElementMap&) = default;
    virtual ~OzmElementMap();

    virtual void InsertElement(const OzmElementPtr& pzKey, const OzmElementPtr& pzValue);
    void InsertCompRep(const OzmCompRepPtr& pzKey, const OzmCompRepPtr& pzValue);
    void InsertOccTree(const OzmOccTreePtr& pzKey, const OzmOccTreePtr& pzValue);
    void InsertOccurrence(const OzmOccurrencePtr& pzKey, const OzmOccurrencePtr& pzValue);
    void InsertOccInst(const OzmOccInstPtr& pzKey, const OzmOccInstPtr& pzValue);
    void InsertAttribute(const OzmAttributePtr& pzKey, const OzmAttributePtr& pzValue);

    virtual OzmElementPtr FindElement(const OzmElementPtr& pzKey) const;
    OzmOccurrencePtr FindOccurrence(const OzmOccurrencePtr& pzKey) const;
    OzmOccInstPtr FindOccInst(const OzmOccInstPtr& pzKey) const;
    OzmAttributePtr FindAttribute(const OzmAttributePtr& pzKey) const;

private:
    std::unordered_map<OzmElementPtr, OzmElementPtr> m_zElementMap;
};

}  // namespace ozn
