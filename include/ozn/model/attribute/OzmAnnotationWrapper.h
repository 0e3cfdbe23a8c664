#pragma once

#include "ozn/model/element/OzmElement.h"

namespace ozn {

/// Stands for one of the caller's annotations, so that attributes and cameras can refer to it.
/// It belongs to no owner: the caller's pointers or a counting relation keep it alive.
class OZN_API OzmAnnotationWrapper : public OzmElement {
    OZM_DECLARE_CLASS(OzmAnnotationWrapper, OzmElement);

public:
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;

protected:
    OzmAnnotationWrapper() = default;
    ~OzmAnnotationWrapper() override;

    void OnDeleteElement() override;
};

}  // namespace ozn
