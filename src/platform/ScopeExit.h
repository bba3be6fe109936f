#pragma once
// Runs an action when the scope it was made in ends, however it ends: the way to say "whatever
// happens next, do this afterwards" without catching and rethrowing.

#include <exception>
#include <utility>

namespace platform {

template <typename Action>
class ScopeExit {
  public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    // An error of the action leaves the scope, unless the scope is already being left by an
    // error: that first error is the one reported, and the action's is dropped.
    ~ScopeExit() noexcept(false) {
        if (std::uncaught_exceptions() == unwinding_) {
            action_();
            return;
        }
        try {
            action_();
        } catch (...) {
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

  private:
    Action action_;
    int unwinding_ = std::uncaught_exceptions();
};

}  // namespace platform
