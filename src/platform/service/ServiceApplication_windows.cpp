// The service application on Windows. Four threads take part: the main thread runs the loop and
// with it every timer tick; a dispatcher thread calls StartServiceCtrlDispatcherW, and the
// Service Control Manager calls the control handler on it, which only queues the request; the
// manager's own service main thread starts the service thread and waits for it; the service
// thread runs the start and stop handlers and every other request (ServiceThread.h).

#include <windows.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <thread>

#include "platform/ScopeExit.h"
#include "platform/WideText_windows.h"
#include "platform/service/ControlQueue.h"
#include "platform/service/EventLog.h"
#include "platform/service/Executable.h"
#include "platform/service/Notifier.h"
#include "platform/service/ServiceApplication.h"
#include "platform/service/ServiceHost.h"
#include "platform/service/ServiceThread.h"

namespace platform::service {

namespace {

constexpr DWORD kWaitHintMs = 5000;

// Reports the states through SetServiceStatus. The final stopped state is held back for the
// service main entry, which sends it once the service thread has ended, with its exit status.
class ScmNotifier final : public Notifier {
  public:
    explicit ScmNotifier(SERVICE_STATUS_HANDLE handle) : handle_(handle) {}

    // Reports stopped; a status other than 0 reaches the manager as a service-specific error,
    // so that its recovery actions can start the service again.
    void ReportStopped(int status) {
        SERVICE_STATUS stopped = Status(SERVICE_STOPPED);
        if (status != 0) {
            stopped.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
            stopped.dwServiceSpecificExitCode = static_cast<DWORD>(status);
        }
        SetServiceStatus(handle_, &stopped);
    }

  protected:
    void Send(ServiceState state, const std::string&) override {
        if (state == ServiceState::Stopped) return;
        SERVICE_STATUS status = Status(ToWindows(state));
        SetServiceStatus(handle_, &status);
    }

  private:
    static DWORD ToWindows(ServiceState state) {
        switch (state) {
            case ServiceState::StartPending:
                return SERVICE_START_PENDING;
            case ServiceState::Running:
                return SERVICE_RUNNING;
            case ServiceState::PausePending:
                return SERVICE_PAUSE_PENDING;
            case ServiceState::Paused:
                return SERVICE_PAUSED;
            case ServiceState::ContinuePending:
                return SERVICE_CONTINUE_PENDING;
            case ServiceState::StopPending:
                return SERVICE_STOP_PENDING;
            case ServiceState::Stopped:
                break;
        }
        return SERVICE_STOPPED;
    }

    // Every pending state carries the wait hint and a check point that grows with each report.
    SERVICE_STATUS Status(DWORD state) {
        SERVICE_STATUS status{};
        status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        status.dwCurrentState = state;
        bool settled = state == SERVICE_RUNNING || state == SERVICE_PAUSED;
        status.dwControlsAccepted =
            settled ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE | SERVICE_ACCEPT_SHUTDOWN
                    : 0;
        bool pending = !settled && state != SERVICE_STOPPED;
        status.dwCheckPoint = pending ? ++checkPoint_ : 0;
        status.dwWaitHint = pending ? kWaitHintMs : 0;
        return status;
    }

    SERVICE_STATUS_HANDLE handle_;
    DWORD checkPoint_ = 0;  // guarded by the base class's lock around Send
};

// What the service main entry and the control handler, plain functions called by the manager,
// work with. One service per process, so one of each.
struct Running {
    const ServiceDefinition* service = nullptr;
    loop::MessageLoop* loop = nullptr;  // runs on the process's main thread
    LoopEnd loopEnd;                    // signalled by the main thread once the loop has ended
    ControlQueue controls;
    int status = 1;
};
Running* running = nullptr;

DWORD WINAPI ServiceController(DWORD code, DWORD, void*, void*) {
    switch (code) {
        case SERVICE_CONTROL_STOP:
            running->controls.Push(ControlCode::Stop);
            return NO_ERROR;
        case SERVICE_CONTROL_PAUSE:
            running->controls.Push(ControlCode::Pause);
            return NO_ERROR;
        case SERVICE_CONTROL_CONTINUE:
            running->controls.Push(ControlCode::Continue);
            return NO_ERROR;
        case SERVICE_CONTROL_SHUTDOWN:
            running->controls.Push(ControlCode::Shutdown);
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE:
            running->controls.Push(ControlCode::Interrogate);
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
    const ServiceDefinition& service = *running->service;
    SERVICE_STATUS_HANDLE handle =
        RegisterServiceCtrlHandlerExW(Widen(service.name).c_str(), ServiceController, nullptr);
    if (handle == nullptr) {
        ReportError(service.name, SystemMessage(GetLastError()));
        return;
    }
    ScmNotifier notifier(handle);
    notifier.Report(ServiceState::StartPending);
    if (service.summary) service.summary->Connect(&notifier);
    {
        ScopeExit disconnectSummary([&] {
            if (service.summary) service.summary->Connect(nullptr);
        });
        std::thread serviceThread([&] {
            running->status = RunServiceThread(service, running->controls, notifier, *running->loop,
                                               running->loopEnd);
        });
        serviceThread.join();
    }
    notifier.ReportStopped(running->status);
}

// Ctrl-C, Ctrl-Break and closing the console window stop a service run with /CONSOLE.
BOOL WINAPI ConsoleController(DWORD) {
    running->controls.Push(ControlCode::Stop);
    return TRUE;
}

int RunInConsole(const ServiceDefinition& service, Running& state, loop::MessageLoop& loop) {
    ConsoleNotifier notifier(service.name);
    SetConsoleCtrlHandler(ConsoleController, TRUE);
    if (service.summary) service.summary->Connect(&notifier);
    ScopeExit disconnectSummary([&] {
        if (service.summary) service.summary->Connect(nullptr);
    });
    std::thread serviceThread([&] {
        state.status = RunServiceThread(service, state.controls, notifier, loop, state.loopEnd);
    });
    loop.Run();
    state.loopEnd.Signal();
    serviceThread.join();
    return state.status;
}

}  // namespace

int RunService(const ServiceDefinition& service, bool console, loop::MessageLoop& loop) {
    std::string executableName = ExecutableFileName();
    loop.onException = [executableName](const std::exception& error) {
        ReportError(executableName, error.what());
    };
    Running state;
    state.service = &service;
    state.loop = &loop;
    running = &state;
    ScopeExit forget([] { running = nullptr; });
    if (console) return RunInConsole(service, state, loop);

    std::wstring name = Widen(service.name);
    std::thread dispatcher([&] {
        SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
        if (!StartServiceCtrlDispatcherW(table)) {
            // Not started by the Service Control Manager: the service never ran.
            ReportError(executableName, SystemMessage(GetLastError()));
        }
        loop.PostQuit();
    });
    loop.Run();
    state.loopEnd.Signal();
    dispatcher.join();
    return state.status;
}

}  // namespace platform::service
