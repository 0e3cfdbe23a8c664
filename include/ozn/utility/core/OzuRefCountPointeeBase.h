#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

/// The base of shared objects that are not persistent. Make one with `new` and hand it to an
/// OzuRefCountPtr; it deletes itself when the last such pointer lets go.
class OZN_API OzuRefCountPointeeBase {
public:
    OzuRefCountPointeeBase() = default;

    // The count belongs to the object, not to its value.
    OzuRefCountPointeeBase(const OzuRefCountPointeeBase&) {}
    OzuRefCountPointeeBase& operator=(const OzuRefCountPointeeBase&) { return *this; }

    /// What a derived destructor throws during the last release is logged and dropped. Any other
    /// base with a virtual destructor must therefore declare it `noexcept(false)` too.
    virtual ~OzuRefCountPointeeBase() noexcept(false);

    void IncRef() noexcept { ++m_nRefCount; }
    void DecRef() noexcept {
        if (--m_nRefCount == 0) DeleteSelf();
    }

private:
    void DeleteSelf() noexcept;

    std::uint64_t m_nRefCount = 0;
};

}  // namespace ozn
