/*
 * Turns service states into the text the manager is shown, with every report made under the
 * notifier's one lock. Report records the state before sending its text. ReportSummary adds a
 * summary only while that recorded state is running. StatusSummary passes summaries to whichever
 * notifier is connected, taking its own lock first and then the notifier's.
 */
#include "platform/service/Notifier.h"

#include <cstdio>
#include <utility>

namespace platform::service {

std::string_view StateText(ServiceState state) {
    switch (state) {
        case ServiceState::StartPending:
            return "start pending";
        case ServiceState::Running:
            return "running";
        case ServiceState::PausePending:
            return "pause pending";
        case ServiceState::Paused:
            return "paused";
        case ServiceState::ContinuePending:
            return "continue pending";
        case ServiceState::StopPending:
            return "stop pending";
        case ServiceState::Stopped:
            return "stopped";
    }
    // Reached only by a value outside the enumerators, which gets no status text.
    return "";
}

void Notifier::Report(ServiceState state) {
    MutexLock lock(mutex_);
    state_ = state;
    Send(state, std::string(StateText(state)));
}

void Notifier::ReportSummary(std::string_view summary) {
    MutexLock lock(mutex_);
    // A summary never changes the recorded state, so only a later Report can move the service out
    // of running.
    if (state_ != ServiceState::Running) return;
    Send(state_, std::string(StateText(state_)) + ": " + std::string(summary));
}

ConsoleNotifier::ConsoleNotifier(std::string serviceName) : serviceName_(std::move(serviceName)) {}

void ConsoleNotifier::Send(ServiceState, const std::string& status) {
    std::string line = serviceName_ + ": " + status + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void StatusSummary::Publish(std::string_view summary) {
    MutexLock lock(mutex_);
    // Publish holds this lock while the notifier reports, so Connect(nullptr) cannot return while
    // a summary is still being sent.
    if (notifier_ != nullptr) notifier_->ReportSummary(summary);
}

void StatusSummary::Connect(Notifier* notifier) {
    MutexLock lock(mutex_);
    notifier_ = notifier;
}

}  // namespace platform::service
