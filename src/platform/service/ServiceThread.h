#pragma once
// The life of a service between its start and its end, as the service thread lives it.

#include "platform/service/ControlQueue.h"
#include "platform/service/Notifier.h"
#include "platform/service/ServiceDefinition.h"

namespace platform::service {

// Reports start pending and runs the start handler. When the service started it reports running
// and handles the requests of `controls` one at a time in arrival order until a stop is accepted
// or the system shuts down; pausing and continuing change only the reported state. Errors that
// leave the handlers or the request loop go to the event log with the service's name as source
// ("Service failed on start: ...", "... on stop: ...", "... on execute: ..."). Reports stopped
// last. Returns the process exit status: 0 after a stop or a shutdown, 1 otherwise.
int RunServiceThread(const ServiceDefinition& service, ControlQueue& controls, Notifier& notifier);

}  // namespace platform::service
