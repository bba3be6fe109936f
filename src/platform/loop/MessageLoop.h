#pragma once
// The main thread's loop: it fires the ticks of the timers bound to it and runs tasks posted from
// any thread, one at a time, on the one thread that calls Run. Long work inside a tick keeps the
// loop responsive through ProcessMessages, the message pump.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

#include "platform/ThreadAnnotations.h"

namespace platform::loop {

class Timer;

class MessageLoop {
  public:
    MessageLoop();
    // REQUIRES: Run has returned and every Timer bound to this loop has been destroyed.
    ~MessageLoop();

    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Runs due timer ticks and posted tasks on the calling thread, one at a time, until a quit
    // has been posted; tasks posted before the quit still run. Returns at once when a quit was
    // posted before the call and no task is pending.
    // REQUIRES: not called from inside a tick or a task of this loop.
    void Run() EXCLUDES(mutex_);

    // Thread-safe. Asks Run to return; a tick or task in progress completes first.
    void PostQuit() EXCLUDES(mutex_);

    // Thread-safe. True once PostQuit has been called: a long tick reads it to return early.
    bool QuitRequested() const EXCLUDES(mutex_);

    // Thread-safe. Queues `task` to run on the loop's thread after every task posted before it.
    // A task posted after Run has returned never runs.
    void Post(std::function<void()> task) EXCLUDES(mutex_);

    // The message pump for long work inside a tick or a task: runs every pending posted task,
    // including those posted meanwhile, and returns when none is left. It fires no tick and
    // never ends the loop: a quit that arrives is only recorded and takes effect when the
    // current tick returns.
    // REQUIRES: called on the thread that runs Run.
    void ProcessMessages() EXCLUDES(mutex_);

    // Receives every exception that escapes a tick or a task; the loop then goes on. Set it
    // before Run. When empty the exception is dropped.
    std::function<void(const std::exception&)> onException;

  private:
    friend class Timer;
    using Clock = std::chrono::steady_clock;

    // Each runs one unit of work and returns false when there was none. mutex_ is released
    // while the work runs and held again on return.
    bool RunOneTask() REQUIRES(mutex_);
    bool FireOneDueTimer() REQUIRES(mutex_);

    // The deadline of the earliest armed timer, or Clock::time_point::max() when none is armed.
    Clock::time_point NextDeadline() const REQUIRES(mutex_);

    void Guard(const std::function<void()>& work);

    mutable Mutex mutex_;
    std::condition_variable changed_;  // a task, a quit, or a timer change arrived
    std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
    // The bound timers, whose interval, state and deadline mutex_ guards as well.
    std::vector<Timer*> timers_ GUARDED_BY(mutex_);
    bool quit_ GUARDED_BY(mutex_) = false;
};

}  // namespace platform::loop
