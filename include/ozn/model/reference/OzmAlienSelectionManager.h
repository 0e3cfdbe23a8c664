#pragma once

#include "ozn/model/reference/OzmAlienSelection.h"
#include "ozn/model/reference/OzmExtraElement.h"

namespace ozn {

/// The extra element that holds an owner's alien selections, in the order of their creation.
/// Transforming, cloning and deleting it reach all of them.
class OZN_API OzmAlienSelectionManager : public OzmExtraElement {
    OZM_DECLARE_CLASS(OzmAlienSelectionManager, OzmExtraElement);

public:
    /// Binds the new selection to `pzSelectable`, unless that is null.
    OzmAlienSelectionPtr CreateAlienSelection(OzmAlienSelectable* pzSelectable);
    OzmAlienSelection::ListRUH::Readable GetAlienSelectionList() const { return m_zSelectionsRUH.GetReadable(); }

    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmAlienSelectionManager();
    ~OzmAlienSelectionManager() override;

    void OnDeleteElement() override;
    void OnTransform(double dTolerance, const double* adMatrix) override;
    OzmExtraElementPtr OnCreateCloneInto(const OzmElementOwnerPtr& pzOwner, OzmElementMap* pzOrgToNew) override;

private:
    OzmAlienSelection::ListRUH m_zSelectionsRUH;
};

}  // namespace ozn
