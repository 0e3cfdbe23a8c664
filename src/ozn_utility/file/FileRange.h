#pragma once

#include <cstdint>

#include "ozn/utility/file/OzuFile.h"

namespace ozn {

/// position + size <= limit, without the sum that could wrap.
inline bool RangeEndsBy(std::uint64_t nPosition, std::uint64_t nSize, std::uint64_t nLimit) {
    return nPosition <= nLimit && nSize <= nLimit - nPosition;
}

inline std::uint64_t SeekTo(OzuFile& zFile, std::uint64_t nPosition) {
    return zFile.Seek(static_cast<std::int64_t>(nPosition), OzuFile::FROM_BEGIN);
}

}  // namespace ozn
