#pragma once

#include "ozn/Export.h"

namespace ozn {

/// A base for classes that can be neither copied nor assigned.
class OZN_API OzuNonCopyable {
public:
    OzuNonCopyable() = default;
    OzuNonCopyable(const OzuNonCopyable&) = delete;
    OzuNonCopyable& operator=(const OzuNonCopyable&) = delete;
    virtual ~OzuNonCopyable() = default;
};

}  // namespace ozn
