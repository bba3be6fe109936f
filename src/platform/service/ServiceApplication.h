#pragma once
// The service application: one executable that installs, uninstalls or runs one service.
//
// Running, three threads take part: the calling (main) thread runs `loop`, and with it every
// timer tick and the stop handler; a dispatcher thread turns control signals into control
// requests; the service thread runs the start handler and every other request, and keeps the end
// within the service's bounds. The service manager is systemd when NOTIFY_SOCKET is set;
// with the switch CONSOLE the terminal stands in for it.

#include "platform/loop/MessageLoop.h"
#include "platform/service/ServiceDefinition.h"

namespace platform::service {

// Handles the switches INSTALL, UNINSTALL, SILENT and CONSOLE (after '/' or '-', any case;
// INSTALL is tested before UNINSTALL) and otherwise runs `service` until it has stopped, running
// `loop` on the calling thread meanwhile. A stop or shutdown ends within the service's
// `exitAfter`: a tick in progress is asked to return early (QuitRequested), then interrupted
// (onInterrupt), and past the bound the process exits without it (see RunServiceThread).
// Errors that escape a tick go to the event log with the executable's file name as source.
// Without a service manager, writes one event-log entry and returns without starting.
// The definition's summary, when set, reaches the service manager (or the console) from before
// the start handler runs until the service has stopped.
// Returns the process exit status: 0 after a successful install, uninstall, stop or shutdown;
// 1 otherwise.
// REQUIRES: the process has created no other thread yet, since the control signals must be
// blocked in every thread.
int RunServiceApplication(int argc, char** argv, const ServiceDefinition& service,
                          loop::MessageLoop& loop);

}  // namespace platform::service
