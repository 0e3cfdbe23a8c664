#pragma once

#include <cstdint>
#include <vector>

#include "ozn/attribute/presentation/OzmAttributeFacade.h"

namespace ozn {

/// What the two types mean is up to the caller.
enum OzmCompOccTreeElementGroupType : std::int32_t {
    OZM_ELEMENT_GROUP_TYPE_1 = 1,
    OZM_ELEMENT_GROUP_TYPE_2 = 2,
};

/// Pairs source occurrences with target occurrences, which may lie in any occurrence trees.
class OZN_API OzmCompOccTreeElementGroup : public OzmAttributeFacade {
public:
    OzmCompOccTreeElementGroup(OzmAttribute* pzAttribute) : OzmCompOccTreeElementGroup(OzmAttributePtr(pzAttribute)) {}
    OzmCompOccTreeElementGroup(const OzmAttributePtr& pzAttribute);

    static OzmAttributePtr Create(const OzmElementOwnerPtr& pzOwner, OzmCompOccTreeElementGroupType eType,
                                  const std::vector<OzmOccurrencePtr>& zSources,
                                  const std::vector<OzmOccurrencePtr>& zTargets);
    /// A group of type 1.
    static OzmAttributePtr CreateOccurrencePair(const OzmElementOwnerPtr& pzOwner, const OzmOccurrencePtr& pzOccSource,
                                                const OzmOccurrencePtr& pzOccTarget);

    OzmCompOccTreeElementGroupType GetType() const;

    /// A setter replaces its whole side, and passes over null. An occurrence of another owner gets a new element
    /// reference each time, which stays in the group's owner.
    void SetSourceOccurrences(const std::vector<OzmOccurrencePtr>& zOccurrences);
    void SetTargetOccurrences(const std::vector<OzmOccurrencePtr>& zOccurrences);
    void SetSourceOccurrence(const OzmOccurrencePtr& pzOccurrence);
    void SetTargetOccurrence(const OzmOccurrencePtr& pzOccurrence);

    /// The first of that side, or null.
    OzmOccurrencePtr GetSourceOccurrence() const;
    OzmOccurrencePtr GetTargetOccurrence() const;

private:
    void SetType(OzmCompOccTreeElementGroupType eType);
    OzmOccurrencePtr GetOccurrence(const char* pcKey) const;
};

}  // namespace ozn
