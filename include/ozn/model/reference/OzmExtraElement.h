#pragma once

#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmElementOwnerScope.h"

namespace ozn {

/// An element that its owner transforms, clones and stores without knowing what it means.
/// OzmElementOwner::AddExtraElement gives it an owner.
class OZN_API OzmExtraElement : public OzmElement {
    OZM_DECLARE_ABSTRACT_CLASS(OzmExtraElement, OzmElement);

public:
    void Transform(double dTolerance, const double* adMatrix) { OnTransform(dTolerance, adMatrix); }
    /// The clone is meant for `pzOwner`, but adding it is left to the caller. `pzOrgToNew` may be null.
    OzmExtraElementPtr CreateCloneInto(const OzmElementOwnerPtr& pzOwner, OzmElementMap* pzOrgToNew) {
        return OnCreateCloneInto(pzOwner, pzOrgToNew);
    }

    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmExtraElement();
    ~OzmExtraElement() override;

    void OnDeleteElement() override;
    /// By default transforms the element's properties.
    virtual void OnTransform(double dTolerance, const double* adMatrix);
    virtual OzmExtraElementPtr OnCreateCloneInto(const OzmElementOwnerPtr& pzOwner, OzmElementMap* pzOrgToNew) = 0;

private:
    friend class OzmElementOwnerScope;

    OzmElementOwnerScope::ExtraElementRUH::PairRUH m_zOwnerScopeRUH;
};

}  // namespace ozn
