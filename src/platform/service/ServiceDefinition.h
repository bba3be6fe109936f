#pragma once
// What a service is to its host: its identity for the service manager and its start and stop
// handlers.

#include <chrono>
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
    // Runs on the loop's thread with `stopped` true when a stop is requested: between two rows
    // of a tick in progress, through the message pump, or once the tick has returned. A stop
    // always ends: an exception goes to the event log and the service stops all the same, and
    // `stopped` is not looked at.
    std::function<void(bool& stopped)> onStop;
    // Optional: advice printed on standard error after a successful install (for instance about
    // a file's permissions), or the empty text when there is none. Runs in the installing
    // process.
    std::function<std::string()> installAdvice;
    // When set, connected to the service manager from the start until the service has stopped,
    // so that the service can show a summary of its work next to its running state.
    StatusSummary* summary = nullptr;
    // The bounds of the end, counted from the stop's request. Past `exitAfter` the process
    // reports stopped and exits, whatever still runs, so that a stop always ends in time.
    std::chrono::milliseconds interruptAfter{10000};
    std::chrono::milliseconds exitAfter{18000};
    // Optional. Runs on the service thread when a stop or shutdown has not ended `interruptAfter`
    // after its request: interrupts the work still in flight on the loop's thread (for instance
    // a statement that waits on a stalled server), so that the tick in progress can return.
    // Must be safe to call while the loop's thread works.
    std::function<void()> onInterrupt{};
};

}  // namespace platform::service
