#pragma once
// Registering the service with systemd: a unit file in the unit folder, reloaded and enabled
// when systemd runs on this machine.

#include <string>

#include "platform/service/ServiceDefinition.h"

namespace platform::service {

// The folder of the unit files: MONITOR_UNIT_DIR when it is set and not empty (for packaging
// and tests), otherwise /etc/systemd/system.
std::string UnitFolder();

// The text of the unit "<name>.service" that runs `executablePath` as `service` under systemd's
// notify protocol, restarted when it fails, as part of the target of its load group, once the
// network is up, sandboxed: no capabilities, a read-only view of the machine (home folders hidden
// unless `executablePath` lies in one), IPv4, IPv6 and unix sockets only.
std::string UnitText(const ServiceDefinition& service, const std::string& executablePath);

// Writes the unit for the running executable into UnitFolder(), failing when it exists already;
// when systemd runs and systemctl is present, reloads systemd and enables the unit. Prints
// "Service installed successfully" on standard output unless `silent`; a failure prints the
// display name, ": " and the error text on standard error and leaves no unit behind. After a
// success, the service's install advice, if any, goes to standard error, also when `silent`.
// Returns the exit status: 0 on success, 1 on failure.
int InstallService(const ServiceDefinition& service, bool silent);

// Disables the unit (when systemd runs and systemctl is present) and removes its file. Prints
// "Service uninstalled successfully" unless `silent`; failures as for InstallService.
// Returns the exit status: 0 on success, 1 on failure.
int UninstallService(const ServiceDefinition& service, bool silent);

}  // namespace platform::service
