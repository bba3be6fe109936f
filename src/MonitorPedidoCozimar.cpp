// The program's entry: answer --help and --version, run the operator's check, or create the
// service module and run the service application.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Dados.h"
#include "platform/loop/MessageLoop.h"
#include "platform/service/Executable.h"
#include "platform/service/ManagerTexts.h"
#include "platform/service/ServiceApplication.h"
#include "platform/service/Switches.h"

namespace {

// A printf format with five %s, filled in order by main: the manager's name twice, the install
// text, the uninstall text, then the manager's name again. Changing the count of placeholders
// means changing that call too.
constexpr const char* kUso =
    "Usage: MonitorPedidoCozimar [switch]\n"
    "Keeps the restaurant's ERP database and its online-ordering database in step, as the\n"
    "service cadMonitorCozimar under %s. Settings: MONITOR.INI next to the executable.\n"
    "\n"
    "  /CHECK       check MONITOR.INI, both databases and their tables, and show what is\n"
    "               waiting; writes nothing; exit status 0 when all is well\n"
    "  /CONSOLE     run in this terminal instead of under %s; Ctrl-C stops\n"
    "  /INSTALL     %s\n"
    "  /UNINSTALL   %s\n"
    "  /SILENT      with /INSTALL or /UNINSTALL: no success message\n"
    "  --help, /?   this text\n"
    "  --version    the version\n"
    "\n"
    "Switches start with / or -, in any case. Without one the program runs as the service and\n"
    "expects %s to have started it.\n";

// Colours only for a person at a terminal who has not asked for none.
bool UsaCores() {
    const char* semCor = std::getenv("NO_COLOR");
    // Colour needs stdout to be a terminal and NO_COLOR to be unset or empty. NO_COLOR set to any
    // non-empty value turns colour off.
    return isatty(STDOUT_FILENO) == 1 && (semCor == nullptr || *semCor == '\0');
}

}  // namespace

int main(int argc, char** argv) {
    using platform::service::HasLongOption;
    using platform::service::HasSwitch;
    // Help and version are answered before the message loop and the module exist.
    if (HasLongOption(argc, argv, "help") || HasSwitch(argc, argv, "?")) {
        const auto& texts = platform::service::ServiceManagerTexts();
        std::printf(kUso, texts.manager, texts.manager, texts.install, texts.uninstall,
                    texts.manager);
        return 0;
    }
    if (HasLongOption(argc, argv, "version")) {
        // MONITOR_VERSION has to expand to a string literal, joined to the program name at compile
        // time.
        std::puts("MonitorPedidoCozimar " MONITOR_VERSION);
        return 0;
    }

    platform::loop::MessageLoop loop;
    TcadMonitorCozimar cadMonitorCozimar(loop, platform::service::ExecutableFolder());
    // /CHECK runs the report on the same module the service would use and returns the report's
    // exit status, without starting the service.
    if (HasSwitch(argc, argv, "CHECK")) return cadMonitorCozimar.Verifica(std::cout, UsaCores());
    // Any other command line goes to the service application, with the module's definition and the
    // same loop the module pumps.
    return platform::service::RunServiceApplication(argc, argv, cadMonitorCozimar.Definicao(),
                                                    loop);
}
