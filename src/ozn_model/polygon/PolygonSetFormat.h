#pragma once

#include <cstdint>

// The numbers of the polygon-set archive format (PSAF).

namespace ozn {

constexpr std::int32_t PSAF_HEADER_START = 1;
constexpr std::int32_t PSAF_ARRAY_END = 9;
constexpr std::int32_t PSAF_SET_END = 99;

constexpr std::int32_t PSAF_VERTEX_ARRAY = 10120;
constexpr std::int32_t PSAF_VECTOR_ARRAY = 10130;
constexpr std::int32_t PSAF_POLYGON_ARRAY = 10140;
constexpr std::int32_t PSAF_GROUP_ARRAY = 10150;
constexpr std::int32_t PSAF_STRIP_ARRAY = 10170;
constexpr std::int32_t PSAF_FAN_ARRAY = 10180;

// The size of an item after its index, as the title of its array states it.
constexpr std::int32_t PSAF_VARIABLE_SIZE = 0;  // Each item is a block.
constexpr std::int32_t PSAF_VERTEX_SIZE = 24;
constexpr std::int32_t PSAF_VECTOR_SIZE = 24;
constexpr std::int32_t PSAF_RUN_SIZE = 16;  // Nominal: compression makes strips and fans shorter.

// The flags of a polygon.
constexpr std::int32_t PSAF_WITH_NORMALS = 1;
constexpr std::int32_t PSAF_WITH_LOOP_COUNT = 2;

}  // namespace ozn
