#pragma once
// How the usage text names what the service application does on this platform: who manages the
// service and what the install switches change.

namespace platform::service {

struct ManagerTexts {
    const char* manager;    // e.g. "systemd"
    const char* install;    // what /INSTALL does, one line
    const char* uninstall;  // what /UNINSTALL does, one line
};

const ManagerTexts& ServiceManagerTexts();

}  // namespace platform::service
