// The program's entry: create the service module and run the service application.

#include "Dados.h"
#include "platform/loop/MessageLoop.h"
#include "platform/service/Executable.h"
#include "platform/service/ServiceApplication.h"

int main(int argc, char** argv) {
    platform::loop::MessageLoop loop;
    TcadMonitorCozimar cadMonitorCozimar(loop, platform::service::ExecutableFolder());
    return platform::service::RunServiceApplication(argc, argv, cadMonitorCozimar.Definicao(),
                                                    loop);
}
