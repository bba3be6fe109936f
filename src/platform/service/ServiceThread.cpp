#include "platform/service/ServiceThread.h"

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

// Handles control requests until the service ends; returns the exit status.
int ProcessRequests(const ServiceDefinition& service, ControlQueue& controls, Notifier& notifier) {
    ServiceState state = ServiceState::Running;
    auto moveTo = [&](ServiceState pending, ServiceState next) {
        notifier.Report(pending);
        state = next;
        notifier.Report(state);
    };
    for (;;) {
        switch (controls.Pop()) {
            case ControlCode::Stop:
                // Pausing suspends nothing, so a paused service is stopped like a running one;
                // a refused stop reports running, whichever state it came from.
                notifier.Report(ServiceState::StopPending);
                if (RunHandler(service, service.onStop, "stop")) return 0;
                state = ServiceState::Running;
                notifier.Report(state);
                break;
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
                return 0;
            case ControlCode::Interrogate:
                notifier.Report(state);
                break;
        }
    }
}

}  // namespace

int RunServiceThread(const ServiceDefinition& service, ControlQueue& controls, Notifier& notifier) {
    int status = 1;
    notifier.Report(ServiceState::StartPending);
    if (RunHandler(service, service.onStart, "start")) {
        notifier.Report(ServiceState::Running);
        try {
            status = ProcessRequests(service, controls, notifier);
        } catch (...) {
            ReportFailure(service, "execute");
        }
    }
    notifier.Report(ServiceState::Stopped);
    return status;
}

}  // namespace platform::service
