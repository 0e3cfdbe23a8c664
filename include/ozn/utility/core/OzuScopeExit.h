#pragma once

#include <utility>

namespace ozn {

/// Runs an action, which must not throw, on every way out of a scope.
template <class Action>
class [[nodiscard]] OzuScopeExit {
public:
    explicit OzuScopeExit(Action action) : m_action(std::move(action)) {}
    OzuScopeExit(const OzuScopeExit&) = delete;
    OzuScopeExit& operator=(const OzuScopeExit&) = delete;
    ~OzuScopeExit() { m_action(); }

private:
    Action m_action;
};

}  // namespace ozn
