#pragma once

#include <cstdint>
#include <utility>

#include "ozn/model/mesh/data/OzmTgAssert.h"

namespace ozn::test {

/// Counts the calls of the engine's assert hook while it lives.
class AssertHook {
public:
    AssertHook() : m_previous(OzaTguSetOznTgAssertCB([]() -> std::int32_t { return ++s_calls; })) { s_calls = 0; }
    AssertHook(const AssertHook&) = delete;
    AssertHook& operator=(const AssertHook&) = delete;
    ~AssertHook() { OzaTguSetOznTgAssertCB(m_previous); }

    /// The calls since the last time that this was asked.
    int TakeCalls() { return std::exchange(s_calls, 0); }
    /// True when an operation answered false or null and called the hook.
    bool Refused(bool succeeded) { return TakeCalls() > 0 && !succeeded; }

private:
    static inline int s_calls = 0;
    OzmTgAssertCB m_previous;
};

}  // namespace ozn::test
