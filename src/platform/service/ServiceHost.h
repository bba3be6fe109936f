#pragma once
// The platform's half of the service application: each platform runs the service under its own
// service manager (systemd, or Windows' Service Control Manager) in its own file.

#include "platform/loop/MessageLoop.h"
#include "platform/service/ServiceDefinition.h"

namespace platform::service {

// Runs `service` until it has stopped, under the service manager or, with `console`, in the
// terminal; `loop` runs on the calling thread meanwhile. As RunServiceApplication says.
int RunService(const ServiceDefinition& service, bool console, loop::MessageLoop& loop);

}  // namespace platform::service
