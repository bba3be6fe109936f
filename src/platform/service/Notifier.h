#pragma once
// Reporting the service's state to whoever manages it: systemd through its notify socket, or a
// terminal standing in for it.

#include <string>
#include <string_view>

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

class Notifier {
  public:
    virtual ~Notifier() = default;
    // Reports `state` (again, when it is the current one). Never throws.
    virtual void Report(ServiceState state) = 0;
};

// Sends "STATUS=<state>" to the socket named by NOTIFY_SOCKET, one datagram per report, adding
// "READY=1" to the first report of running and "STOPPING=1" to every stop pending.
class SystemdNotifier final : public Notifier {
  public:
    void Report(ServiceState state) override;

  private:
    bool readySent_ = false;
};

// Prints "<service name>: <state>" on standard output, one flushed line per report.
class ConsoleNotifier final : public Notifier {
  public:
    explicit ConsoleNotifier(std::string serviceName);
    void Report(ServiceState state) override;

  private:
    std::string serviceName_;
};

}  // namespace platform::service
