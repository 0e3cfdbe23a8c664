#pragma once

#include "ozn/model/element/OzmElement.h"

namespace ozn {

/// An element outside all owners, with nothing but properties and generic relations. It cannot have an alias.
class OZN_API OzmElementWrapper : public OzmElement {
    OZM_DECLARE_CLASS(OzmElementWrapper, OzmElement);

public:
    OzmElementWrapper();

protected:
    ~OzmElementWrapper() override;

    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    void OnDeleteElement() override;
};

}  // namespace ozn
