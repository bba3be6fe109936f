#include "platform/service/ServiceThread.h"

#include <cstdlib>
#include <exception>
#include <functional>
#include <string>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/service/EventLog.h"

namespace platform::service {

namespace {

constexpr const char* kServiceFailed = "Service failed on %s: %s";

// Writes the error being handled to the event log, naming the step `where` it left.
// REQUIRES: called inside a catch block.
void ReportFailure(const ServiceDefinition& service, const char* where) {
    std::string message;
    try {
        throw;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "Unknown error";
    }
    ReportError(service.name, Format(Format(kServiceFailed, where), message));
}

// Runs `handler(flag)` with the flag true on entry and returns the flag; an error that leaves
// the handler goes to the event log and gives false.
bool RunHandler(const ServiceDefinition& service, const std::function<void(bool&)>& handler,
                const char* where) {
    bool flag = true;
    try {
        if (handler) handler(flag);
    } catch (...) {
        ReportFailure(service, where);
        return false;
    }
    return flag;
}

enum class Ending { Stop, Shutdown, Failed };

// Handles control requests until a stop or a shutdown, which it reports as stop pending.
Ending ProcessRequests(ControlQueue& controls, Notifier& notifier) {
    ServiceState state = ServiceState::Running;
    auto moveTo = [&](ServiceState pending, ServiceState next) {
        notifier.Report(pending);
        state = next;
        notifier.Report(state);
    };
    for (;;) {
        switch (controls.Pop()) {
            case ControlCode::Stop:
                // Pausing suspends nothing, so a paused service is stopped like a running one.
                notifier.Report(ServiceState::StopPending);
                return Ending::Stop;
            case ControlCode::Pause:
                if (state == ServiceState::Running) {
                    moveTo(ServiceState::PausePending, ServiceState::Paused);
                } else {
                    notifier.Report(state);
                }
                break;
            case ControlCode::Continue:
                if (state == ServiceState::Paused) {
                    moveTo(ServiceState::ContinuePending, ServiceState::Running);
                } else {
                    notifier.Report(state);
                }
                break;
            case ControlCode::Shutdown:
                // The system is going down: no stop handler, nothing more to write.
                notifier.Report(ServiceState::StopPending);
                return Ending::Shutdown;
            case ControlCode::Interrogate:
                notifier.Report(state);
                break;
        }
    }
}

// Waits for the loop to end within the service's bounds, interrupting its work when it is late.
// Returns only once the loop has ended; past the last bound the process ends here.
void AwaitLoopEnd(const ServiceDefinition& service, Notifier& notifier, LoopEnd& loopEnd,
                  int status) {
    const auto requested = std::chrono::steady_clock::now();
    if (loopEnd.WaitUntil(requested + service.interruptAfter)) return;
    if (service.onInterrupt) service.onInterrupt();
    if (loopEnd.WaitUntil(requested + service.exitAfter)) return;
    // Whatever the loop's thread still waits for will write nothing once the process is gone;
    // a service manager would only kill it later, and without a word.
    ReportError(service.name,
                Format(Format(kServiceFailed, "stop"),
                       "the work in progress did not end in time; the process ends without it"));
    notifier.Report(ServiceState::Stopped);
    std::_Exit(status);
}

}  // namespace

void LoopEnd::Signal() {
    MutexLock lock(mutex_);
    ended_ = true;
    signalled_.notify_all();
}

bool LoopEnd::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    MutexLock lock(mutex_);
    while (!ended_ && std::chrono::steady_clock::now() < deadline)
        lock.WaitUntil(signalled_, deadline);
    return ended_;
}

int RunServiceThread(const ServiceDefinition& service, ControlQueue& controls, Notifier& notifier,
                     loop::MessageLoop& loop, LoopEnd& loopEnd) {
    Ending ending = Ending::Failed;
    notifier.Report(ServiceState::StartPending);
    if (RunHandler(service, service.onStart, "start")) {
        notifier.Report(ServiceState::Running);
        try {
            ending = ProcessRequests(controls, notifier);
        } catch (...) {
            ReportFailure(service, "execute");
        }
    }
    const int status = ending == Ending::Failed ? 1 : 0;
    // The stop line is written on the loop's thread, which is the one that uses the service's
    // resources: a tick in progress takes it between two rows, or it runs after the tick.
    if (ending == Ending::Stop) {
        loop.Post([&service] { RunHandler(service, service.onStop, "stop"); });
    }
    loop.PostQuit();
    AwaitLoopEnd(service, notifier, loopEnd, status);
    notifier.Report(ServiceState::Stopped);
    return status;
}

}  // namespace platform::service
