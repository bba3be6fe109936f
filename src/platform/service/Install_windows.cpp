// Registering the service with the Service Control Manager (CreateServiceW, DeleteService) as
// an own-process service started automatically, under the definition's names and load order
// group, run by LocalSystem. The messages go to the console when there is one, and to a message
// box when someone can see the desktop: an install run by a script over a remote session or by
// an installer without a user interface must never wait for a click.

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/WideText_windows.h"
#include "platform/service/Executable.h"
#include "platform/service/Install.h"

namespace platform::service {

namespace {

struct ServiceHandleCloser {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandleCloser>;

// True when the process's window station is the one shown on a screen; a service, a remote
// shell or a scheduled task has an invisible one, where a message box would wait forever.
bool DesktopVisible() {
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    return GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                     &needed) &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

void Show(const std::string& title, const std::string& text, bool failure) {
    std::fputs((text + "\n").c_str(), failure ? stderr : stdout);
    std::fflush(failure ? stderr : stdout);
    if (!DesktopVisible()) return;
    // Where no display can be opened (a headless Wine) the box fails at once.
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(title).c_str(),
                MB_OK | MB_SETFOREGROUND | (failure ? MB_ICONERROR : MB_ICONINFORMATION));
}

int Fail(const ServiceDefinition& service, DWORD error) {
    Show(service.displayName, service.displayName + ": " + SystemMessage(error), true);
    return 1;
}

// The path the service manager runs: quoted when it holds a space, since the manager would
// otherwise try "C:\Program" first.
std::wstring CommandLine() {
    std::wstring path = Widen(ExecutablePath());
    return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

}  // namespace

int InstallService(const ServiceDefinition& service, bool silent) {
    std::wstring commandLine;
    try {
        commandLine = CommandLine();
    } catch (...) {
        return Fail(service, GetLastError());
    }
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) return Fail(service, GetLastError());
    std::wstring loadGroup = Widen(service.loadGroup);
    ServiceHandle created(CreateServiceW(
        manager.get(), Widen(service.name).c_str(), Widen(service.displayName).c_str(),
        SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
        commandLine.c_str(), loadGroup.empty() ? nullptr : loadGroup.c_str(), nullptr, nullptr,
        nullptr, nullptr));
    if (!created) return Fail(service, GetLastError());
    if (!silent) Show(service.displayName, "Service installed successfully", false);
    // Advice is no success message: /SILENT does not hide it.
    if (service.installAdvice) {
        if (std::string advice = service.installAdvice(); !advice.empty()) {
            Show(service.displayName, advice, true);
        }
    }
    return 0;
}

int UninstallService(const ServiceDefinition& service, bool silent) {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return Fail(service, GetLastError());
    ServiceHandle existing(OpenServiceW(manager.get(), Widen(service.name).c_str(), DELETE));
    if (!existing) return Fail(service, GetLastError());
    if (!DeleteService(existing.get())) return Fail(service, GetLastError());
    if (!silent) Show(service.displayName, "Service uninstalled successfully", false);
    return 0;
}

}  // namespace platform::service
