/*
 * Registers each timer in its loop's timer list for the timer's lifetime and keeps its fields
 * under the loop's mutex; any change that leaves a tick pending sets a fresh deadline and wakes
 * the loop so it recomputes its wait.
 */
#include "platform/loop/Timer.h"

#include <algorithm>

namespace platform::loop {

Timer::Timer(MessageLoop& loop) : loop_(loop) {
    MutexLock lock(loop_.mutex_);
    loop_.timers_.push_back(this);
}

Timer::~Timer() {
    MutexLock lock(loop_.mutex_);
    std::erase(loop_.timers_, this);
}

void Timer::SetInterval(uint32_t milliseconds) {
    MutexLock lock(loop_.mutex_);
    interval_ = milliseconds;
    Rearm();
}

uint32_t Timer::Interval() const {
    MutexLock lock(loop_.mutex_);
    return interval_;
}

void Timer::SetEnabled(bool enabled) {
    MutexLock lock(loop_.mutex_);
    // A repeated enable returns here, so the running interval is not restarted.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Rearm();
}

bool Timer::Enabled() const {
    MutexLock lock(loop_.mutex_);
    return enabled_;
}

void Timer::Rearm() {
    if (!Armed()) return;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval_);
    loop_.changed_.notify_all();
}

}  // namespace platform::loop
