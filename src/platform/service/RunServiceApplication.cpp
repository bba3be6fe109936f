// The switches of the service application, the same on every platform.

#include "platform/service/Install.h"
#include "platform/service/ServiceApplication.h"
#include "platform/service/ServiceHost.h"
#include "platform/service/Switches.h"

namespace platform::service {

int RunServiceApplication(int argc, char** argv, const ServiceDefinition& service,
                          loop::MessageLoop& loop) {
    bool silent = HasSwitch(argc, argv, "SILENT");
    if (HasSwitch(argc, argv, "INSTALL")) return InstallService(service, silent);
    if (HasSwitch(argc, argv, "UNINSTALL")) return UninstallService(service, silent);
    return RunService(service, HasSwitch(argc, argv, "CONSOLE"), loop);
}

}  // namespace platform::service
