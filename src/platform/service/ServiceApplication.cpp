/*
 * Runs the service under systemd, or in the terminal when the console switch is given. RunService
 * picks the notifier and blocks the control signals. It then starts the dispatcher that fills the
 * control queue and the service thread, and runs the loop on the calling thread. The service
 * thread posts the quit and waits for the loop's end. Once it has reported stopped, it ends the
 * dispatcher.
 */
#include "platform/service/ServiceApplication.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "platform/ScopeExit.h"
#include "platform/service/ControlDispatcher.h"
#include "platform/service/ControlQueue.h"
#include "platform/service/EventLog.h"
#include "platform/service/Executable.h"
#include "platform/service/Notifier.h"
#include "platform/service/ServiceHost.h"
#include "platform/service/ServiceThread.h"

namespace platform::service {

namespace {

constexpr const char* kNoServiceManager =
    "The service process could not connect to the service controller.";

// Who the states are reported to, or nullptr when nobody manages the process.
std::unique_ptr<Notifier> ConnectToManager(const ServiceDefinition& service, bool console) {
    if (console) return std::make_unique<ConsoleNotifier>(service.name);
    const char* socket = std::getenv("NOTIFY_SOCKET");
    // An unset or empty NOTIFY_SOCKET means that systemd is not supervising the process.
    if (socket != nullptr && *socket != '\0') return std::make_unique<SystemdNotifier>();
    return nullptr;
}

}  // namespace

int RunService(const ServiceDefinition& service, bool console, loop::MessageLoop& loop) {
    std::string executableName = ExecutableFileName();
    auto notifier = ConnectToManager(service, console);
    if (!notifier) {
        ReportError(executableName, kNoServiceManager);
        return 1;
    }
    loop.onException = [executableName](const std::exception& error) {
        ReportError(executableName, error.what());
    };

    ControlQueue controls;
    std::optional<ControlDispatcher> dispatcher;
    try {
        BlockControlSignals();
        dispatcher.emplace(controls);
    } catch (const std::exception& error) {
        // Without its control requests the service cannot be stopped: it does not start.
        ReportError(service.name, error.what());
        return 1;
    }
    // Stays 1 unless the service thread stores its result, and is read only after the join.
    int status = 1;
    if (service.summary) service.summary->Connect(notifier.get());
    ScopeExit disconnectSummary([&] {
        if (service.summary) service.summary->Connect(nullptr);
    });
    LoopEnd loopEnd;
    std::thread serviceThread([&] {
        status = RunServiceThread(service, controls, *notifier, loop, loopEnd);
        dispatcher->End();
    });
    loop.Run();
    // Must follow Run. The service thread waits on this signal before it reports stopped, and
    // without it would run on to exitAfter and exit the process.
    loopEnd.Signal();
    serviceThread.join();
    return status;
}

}  // namespace platform::service
