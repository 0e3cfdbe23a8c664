#pragma once

#include <cstdint>

namespace ozn {

/// The kind of a model element, as attributes and their text name it. The values are stored.
enum _tag_TQ_ELMTYP : std::int32_t {
    TQ_ELMTYP_NONE = -1,
    TQ_ELMTYP_VERTEX = 0,
    TQ_ELMTYP_TVERTEX = 1,
    TQ_ELMTYP_EDGE = 2,
    TQ_ELMTYP_TEDGE = 3,
    TQ_ELMTYP_TSURFACE = 4,
    TQ_ELMTYP_LOOP = 5,
    TQ_ELMTYP_FACE = 6,
    TQ_ELMTYP_TFACE = 7,
    TQ_ELMTYP_SHELL = 8,
    TQ_ELMTYP_VOLUME = 9,
    TQ_ELMTYP_BODY = 10,
    TQ_ELMTYP_ATTRIBUTE = 14,
    TQ_ELMTYP_GENERIC_RELATION = 15,
    TQ_ELMTYP_ASSEMBLY = 16,
    TQ_ELMTYP_ASSEMBLY_INSTANCE = 17,
};

}  // namespace ozn
