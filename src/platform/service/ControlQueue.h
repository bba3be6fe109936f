#pragma once
// The control requests on their way from the dispatcher to the service thread, in arrival order.

#include <condition_variable>
#include <deque>

#include "platform/ThreadAnnotations.h"

namespace platform::service {

enum class ControlCode {
    Stop,
    Pause,
    Continue,
    Shutdown,     // the system is going down
    Interrogate,  // report the current state again
};

class ControlQueue {
  public:
    // Thread-safe. Appends `code` and wakes a waiting Pop.
    void Push(ControlCode code) EXCLUDES(mutex_);
    // Thread-safe. Removes and returns the oldest code, waiting until there is one.
    ControlCode Pop() EXCLUDES(mutex_);

  private:
    Mutex mutex_;
    std::condition_variable pushed_;  // signalled under mutex_ when a code is appended
    std::deque<ControlCode> codes_ GUARDED_BY(mutex_);
};

}  // namespace platform::service
