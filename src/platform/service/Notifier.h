#pragma once
// Reporting the service's state to whoever manages it: systemd through its notify socket, or a
// terminal standing in for it.

#include <string>
#include <string_view>

#include "platform/ThreadAnnotations.h"

namespace platform::service {

enum class ServiceState {
    StartPending,
    Running,
    PausePending,
    Paused,
    ContinuePending,
    StopPending,
    Stopped,
};

// The state as the service manager is told it: "start pending", "running", "pause pending",
// "paused", "continue pending", "stop pending", "stopped".
std::string_view StateText(ServiceState state);

// Every method is safe to call from any thread and never throws.
class Notifier {
  public:
    virtual ~Notifier() = default;
    // Reports `state` (again, when it is the current one) as exactly its state text.
    void Report(ServiceState state) EXCLUDES(mutex_);
    // While the last state reported is running, reports "running: " followed by `summary`, a
    // one-line account of the service's work; in any other state reports nothing.
    void ReportSummary(std::string_view summary) EXCLUDES(mutex_);

  protected:
    // Delivers one report: `state`, and the status text to show for it. Held under mutex_ so
    // that reports never cross; an implementation's own state is guarded by it too.
    virtual void Send(ServiceState state, const std::string& status) REQUIRES(mutex_) = 0;

  private:
    Mutex mutex_;
    ServiceState state_ GUARDED_BY(mutex_) = ServiceState::Stopped;
};

// Sends "STATUS=<status>" to the socket named by NOTIFY_SOCKET, one datagram per report, adding
// "READY=1" to the first report of running and "STOPPING=1" to every stop pending.
class SystemdNotifier final : public Notifier {
  protected:
    void Send(ServiceState state, const std::string& status) override;

  private:
    bool readySent_ = false;  // touched by Send alone, under the base's lock
};

// Prints "<service name>: <status>" on standard output, one flushed line per report.
class ConsoleNotifier final : public Notifier {
  public:
    explicit ConsoleNotifier(std::string serviceName);

  protected:
    void Send(ServiceState state, const std::string& status) override;

  private:
    std::string serviceName_;
};

// The service's own way to show a summary of its work next to its running state. The service
// host connects it to its notifier for as long as the service runs; unconnected, a summary goes
// nowhere. Safe to use from any thread; never throws.
class StatusSummary {
  public:
    void Publish(std::string_view summary) EXCLUDES(mutex_);
    // `notifier` receives the summaries from now on; nullptr disconnects.
    // REQUIRES: a notifier stays alive until it is disconnected.
    void Connect(Notifier* notifier) EXCLUDES(mutex_);

  private:
    Mutex mutex_;
    Notifier* notifier_ GUARDED_BY(mutex_) = nullptr;
};

}  // namespace platform::service
