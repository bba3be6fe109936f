// The systemd side of the notifier: states travel through the notify socket.

#include <systemd/sd-daemon.h>

#include "platform/service/Notifier.h"

namespace platform::service {

void SystemdNotifier::Send(ServiceState state, const std::string& status) {
    std::string message = "STATUS=" + status;
    if (state == ServiceState::Running && !readySent_) {
        message += "\nREADY=1";
        readySent_ = true;
    }
    if (state == ServiceState::StopPending) message += "\nSTOPPING=1";
    // A manager that cannot be told has nothing to be told about it either.
    sd_notify(0, message.c_str());
}

}  // namespace platform::service
