#pragma once
// What a service is to its host: its identity for the service manager and its start and stop
// handlers.

#include <functional>
#include <string>

namespace platform::service {

class StatusSummary;

struct ServiceDefinition {
    std::string name;         // the service's name, also its unit's name: "name.service"
    std::string displayName;  // shown by the service manager and in install failures
    std::string loadGroup;    // services started and stopped together
    // Runs on the service thread with `started` true; the handler leaves it true to run, sets
    // it false to end the service at once. An exception also ends the service.
    std::function<void(bool& started)> onStart;
    // Runs on the service thread with `stopped` true when a stop is requested; set to false or
    // an exception refuses the stop and the service goes on running.
    std::function<void(bool& stopped)> onStop;
    // Optional: advice printed on standard error after a successful install (for instance about
    // a file's permissions), or the empty text when there is none. Runs in the installing
    // process.
    std::function<std::string()> installAdvice;
    // When set, connected to the service manager from the start until the service has stopped,
    // so that the service can show a summary of its work next to its running state.
    StatusSummary* summary = nullptr;
};

}  // namespace platform::service
