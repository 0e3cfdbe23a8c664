#pragma once

#include "ozn/model/object/OzmObject.h"

namespace ozn {

/// A persistent object with nothing of its own.
class OZN_API OzmObjectWrapper : public OzmObject {
    OZM_DECLARE_CLASS(OzmObjectWrapper, OzmObject);

public:
    OzmObjectWrapper() = default;

protected:
    ~OzmObjectWrapper() override;
};

}  // namespace ozn
