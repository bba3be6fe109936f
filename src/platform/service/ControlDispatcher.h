#pragma once
// Signals are the control requests on Linux: SIGTERM and SIGINT stop, SIGUSR1 pauses, SIGUSR2
// continues, SIGPWR announces a system shutdown and SIGHUP interrogates. A dispatcher thread takes
// them and queues the control codes for the service thread.

#include <thread>

#include "platform/FileDescriptor.h"
#include "platform/service/ControlQueue.h"

namespace platform::service {

// Blocks the control signals in the calling thread, so that every thread it creates afterwards
// inherits the mask and no signal ends the process before the dispatcher takes it.
// REQUIRES: called before the process creates any other thread.
void BlockControlSignals();

class ControlDispatcher {
  public:
    // Starts the dispatcher thread, which pushes the code of every control signal onto `queue`.
    // REQUIRES: BlockControlSignals was called first; `queue` outlives the dispatcher.
    // Throws when the signals cannot be taken.
    explicit ControlDispatcher(ControlQueue& queue);
    // Ends the dispatcher thread and waits for it.
    ~ControlDispatcher();

    ControlDispatcher(const ControlDispatcher&) = delete;
    ControlDispatcher& operator=(const ControlDispatcher&) = delete;

    // Thread-safe. Tells the dispatcher thread to end; signals arriving afterwards stay pending.
    void End();

  private:
    void Dispatch();

    ControlQueue& queue_;
    FileDescriptor signals_;  // signalfd of the control signals
    FileDescriptor ending_;   // eventfd written by End
    std::thread thread_;      // joined before the descriptors close
};

}  // namespace platform::service
