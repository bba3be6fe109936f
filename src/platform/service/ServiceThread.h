#pragma once
// The life of a service between its start and its end, as the service thread lives it.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/ThreadAnnotations.h"

#include "platform/loop/MessageLoop.h"
#include "platform/service/ControlQueue.h"
#include "platform/service/Notifier.h"
#include "platform/service/ServiceDefinition.h"

namespace platform::service {

// Tells the service thread that the loop's Run has returned. Thread-safe.
class LoopEnd {
  public:
    void Signal() EXCLUDES(mutex_);
    // True once Signal was called, waiting for it until `deadline` at most.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) EXCLUDES(mutex_);

  private:
    Mutex mutex_;
    std::condition_variable signalled_;
    bool ended_ GUARDED_BY(mutex_) = false;
};

// Reports start pending and runs the start handler. When the service started it reports running
// and handles the requests of `controls` one at a time in arrival order until a stop or a
// shutdown; pausing and continuing change only the reported state. A stop or a shutdown reports
// stop pending, and the service never reports running again.
// Then the end, whatever ended the service: for a stop, the stop handler is posted to `loop`;
// the loop is asked to quit (a long tick sees it through QuitRequested and returns early); once
// `loopEnd` is signalled the call reports stopped and returns. When the loop has not ended
// `interruptAfter` after the request, onInterrupt runs; when not by `exitAfter`, the process
// reports stopped, writes an event-log entry and exits at once with the status.
// Errors that leave the handlers or the request loop go to the event log with the service's name
// as source ("Service failed on start: ...", "... on stop: ...", "... on execute: ...").
// Returns the process exit status: 0 after a stop or a shutdown, 1 otherwise.
// REQUIRES: `loop` runs on another thread, which signals `loopEnd` when its Run returns.
int RunServiceThread(const ServiceDefinition& service, ControlQueue& controls, Notifier& notifier,
                     loop::MessageLoop& loop, LoopEnd& loopEnd);

}  // namespace platform::service
