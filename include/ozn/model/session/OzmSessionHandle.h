#pragma once

#include <utility>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"

namespace ozn {

/// Names a session without keeping it alive, and reads as null once the session has ended. One word in size.
class OZN_API OzmSessionHandle {
public:
    OzmSessionHandle() noexcept = default;
    OzmSessionHandle(OzmModelSession* pzSession) noexcept;
    OzmSessionHandle(const OzmSessionHandle& other) noexcept;
    OzmSessionHandle(OzmSessionHandle&& other) noexcept : m_pzFamily(std::exchange(other.m_pzFamily, nullptr)) {}
    OzmSessionHandle& operator=(OzmSessionHandle other) noexcept {
        std::swap(m_pzFamily, other.m_pzFamily);
        return *this;
    }
    ~OzmSessionHandle();

    OzmModelSession* Get() const noexcept;
    bool IsNull() const noexcept { return !Get(); }

private:
    OzmObjectFamily* m_pzFamily = nullptr;  // counted; it outlasts its session and knows when that has ended
};

}  // namespace ozn
