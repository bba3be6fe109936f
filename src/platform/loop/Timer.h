#pragma once
// A timer whose ticks run on the thread of the MessageLoop it is bound to. A tick comes one full
// interval after the timer was enabled; the loop never fires a tick while a tick handler of the
// same loop is running, so a handler that disables the timer on entry and enables it again on
// exit makes the next tick come one interval after it returned.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/loop/MessageLoop.h"

namespace platform::loop {

class Timer {
  public:
    // The timer starts disabled, with interval 0.
    explicit Timer(MessageLoop& loop);
    // REQUIRES: called on the loop's thread or while the loop is not running.
    ~Timer();

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Thread-safe. Sets the interval in milliseconds. On an enabled timer a new full interval
    // starts now; 0 stops the ticks until another interval is set.
    void SetInterval(uint32_t milliseconds);
    uint32_t Interval() const;

    // Thread-safe. Enabling a disabled timer starts a fresh full interval; disabling cancels the
    // pending tick. Enabling an enabled timer changes nothing. An enabled timer with interval 0
    // never ticks.
    void SetEnabled(bool enabled);
    bool Enabled() const;

    // The tick handler, run on the loop's thread. Set it before enabling the timer; while it is
    // empty the ticks pass unnoticed.
    std::function<void()> onTimer;

  private:
    friend class MessageLoop;

    // Starts a full interval from now when the timer is enabled.
    void Rearm() REQUIRES(loop_.mutex_);
    // True when a tick is pending.
    bool Armed() const REQUIRES(loop_.mutex_) { return enabled_ && interval_ != 0; }

    MessageLoop& loop_;
    // Guarded by the loop's mutex, since the loop reads them to find the next tick.
    uint32_t interval_ GUARDED_BY(loop_.mutex_) = 0;
    bool enabled_ GUARDED_BY(loop_.mutex_) = false;
    std::chrono::steady_clock::time_point deadline_ GUARDED_BY(loop_.mutex_);
};

}  // namespace platform::loop
