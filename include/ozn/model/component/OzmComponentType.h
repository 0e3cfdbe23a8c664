#pragma once

#include <cstdint>

namespace ozn {

/// What a component is. The values without a name are the application's, and are stored as they are.
enum OzmComponentType : std::int32_t {
    OZM_COMPONENT_TYPE_UNKNOWN = 0,
    OZM_COMPONENT_TYPE_MODEL = 4,  ///< The model's own component.
};

}  // namespace ozn
