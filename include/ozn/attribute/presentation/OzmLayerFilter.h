#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ozn/attribute/presentation/OzmAttributeFacade.h"

namespace ozn {

/// Says which layers, named by number or by text, are visible. A layer need not have an entry.
///
/// Flags are stored as true when they are not 0, and read as 1 or 0. A getter answers false, and leaves its output
/// alone, when nothing is stored.
class OZN_API OzmLayerFilter : public OzmAttributeFacade {
public:
    OzmLayerFilter(OzmAttribute* pzAttribute) : OzmLayerFilter(OzmAttributePtr(pzAttribute)) {}
    OzmLayerFilter(OzmAttributePtr pzAttribute);

    /// An empty name is not stored.
    static OzmAttributePtr CreateLayerFilterInModel(OzmModelSessionPtr pzModel, const std::string& strName,
                                                    std::int32_t bActive);
    /// Replaces the vector's content.
    static void GetAllLayerFilterInModel(OzmModelSessionPtr pzModel, std::vector<OzmAttributePtr>* pzAllLayerFilter);

    void SetLayerNumberVisibility(std::int32_t iLayerNumber, std::int32_t bVisible);
    void RemoveLayerNumberVisibility(std::int32_t iLayerNumber);
    bool GetLayerNumberVisibility(std::int32_t iLayerNumber, std::int32_t* pbVisible) const;
    /// Adds to the set.
    void CollectAllLayerNumber(std::set<std::int32_t>* pzAllLayerNumber) const;

    /// The text must not be empty.
    void SetLayerTextVisibility(const std::string& strLayerText, std::int32_t bVisible);
    bool GetLayerTextVisibility(const std::string& strLayerText, std::int32_t* pbVisible) const;

    void SetActiveFlag(std::int32_t bActive);
    bool GetActiveFlag(std::int32_t* pbActive) const;
    void SetName(const std::string& strName);
    bool GetName(std::string* pstrName) const;
};

}  // namespace ozn
