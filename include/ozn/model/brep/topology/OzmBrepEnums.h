#pragma once

#include <cstdint>

// The flags of B-rep elements. Any 32-bit value may be set, and comes back unchanged.
namespace ozn {

enum OzmTernaryFlag : std::int32_t { OZM_TERNARY_UNKNOWN = -1, OZM_TERNARY_FALSE = 0, OZM_TERNARY_TRUE = 1 };

enum OzmLoopType : std::int32_t { OZM_LOOP_UNKNOWN = -1, OZM_LOOP_OUTER = 0, OZM_LOOP_INNER = 1, OZM_LOOP_VERTEX = 2 };

enum OzmEdgeVertexConnection : std::int32_t {
    OZM_CONNECTION_UNKNOWN = -1,
    OZM_CONNECTION_START = 1,
    OZM_CONNECTION_END = 2,
};

// The library stores these in documents, and gives them no meaning.
enum OzmShellOpenCloseFlag : std::int32_t { OZM_SHELL_UNKNOWN = -1, OZM_SHELL_OPEN = 0, OZM_SHELL_CLOSED = 1 };
enum OzmDirection : std::int32_t { OZM_DIRECTION_UNKNOWN = 0, OZM_DIRECTION_FORWARD = 1, OZM_DIRECTION_REVERSE = -1 };
enum OzmBoundaryStatus : std::int32_t { OZM_BOUNDARY_UNKNOWN = 0 };
enum OzmUvStatus : std::int32_t { OZM_UV_UNKNOWN = 0 };

// These are the application's alone, and are neither stored nor undone.
enum _tag_TQ_APPROXIMATION_STATUS : std::int32_t { TQ_APPROXIMATION_UNKNOWN = 0 };
enum _tag_TQ_CREATE_STATUS : std::int32_t { TQ_CREATE_UNKNOWN = 0 };
enum _tag_TQ_LEN_TYPE : std::int32_t { TQ_LEN_UNKNOWN = 0 };
enum _tag_TQ_POINT_STATUS : std::int32_t { TQ_POINT_UNKNOWN = 0 };
enum _tag_TQ_SEAM_FLAG : std::int32_t { TQ_SEAM_UNKNOWN = 0 };
enum _tag_TQ_TRIM_STATUS : std::int32_t { TQ_TRIM_UNKNOWN = 0 };

}  // namespace ozn
