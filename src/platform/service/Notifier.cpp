#include "platform/service/Notifier.h"

#include <systemd/sd-daemon.h>

#include <cstdio>
#include <utility>

namespace platform::service {

std::string_view StateText(ServiceState state) {
    switch (state) {
        case ServiceState::StartPending:
            return "start pending";
        case ServiceState::Running:
            return "running";
        case ServiceState::PausePending:
            return "pause pending";
        case ServiceState::Paused:
            return "paused";
        case ServiceState::ContinuePending:
            return "continue pending";
        case ServiceState::StopPending:
            return "stop pending";
        case ServiceState::Stopped:
            return "stopped";
    }
    return "";
}

void SystemdNotifier::Report(ServiceState state) {
    std::string message = "STATUS=" + std::string(StateText(state));
    if (state == ServiceState::Running && !readySent_) {
        message += "\nREADY=1";
        readySent_ = true;
    }
    if (state == ServiceState::StopPending) message += "\nSTOPPING=1";
    // A manager that cannot be told has nothing to be told about it either.
    sd_notify(0, message.c_str());
}

ConsoleNotifier::ConsoleNotifier(std::string serviceName) : serviceName_(std::move(serviceName)) {}

void ConsoleNotifier::Report(ServiceState state) {
    std::string line = serviceName_ + ": " + std::string(StateText(state)) + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace platform::service
