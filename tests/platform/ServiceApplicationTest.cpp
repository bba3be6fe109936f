/*
 * Tests the service layer on Linux: command-line switches, the executable's path, event-log lines
 * on standard error, console and systemd notifications, and writing and removing the unit file.
 * ServiceApplicationThreadTest calls RunServiceThread directly, with every control code queued
 * beforehand and the message loop on a thread of its own. A RecordingNotifier keeps each state
 * reported. RunApplication instead enters through RunServiceApplication as main would. ScopedEnv
 * and CapturedFd set environment variables and capture descriptors 1 and 2, so printed text can be
 * compared exactly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exception.h"
#include "platform/service/ControlQueue.h"
#include "platform/service/EventLog.h"
#include "platform/service/Executable.h"
#include "platform/service/Install.h"
#include "platform/service/Notifier.h"
#include "platform/service/ServiceApplication.h"
#include "platform/service/ServiceThread.h"
#include "platform/service/Switches.h"
#include "support/Processo.h"

namespace platform::service {
namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for the scope, restoring its old value afterwards.
class ScopedEnv {
  public:
    // getenv returns null when the variable is unset, leaving old_ empty, so the destructor unsets
    // it again rather than setting it empty.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }

  private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // The pointer is kept as given, so the name must outlive the object; every caller passes a
    // literal.
    const char* name_;
    std::optional<std::string> old_;
};

// Sends a file descriptor (1 or 2) into a temporary file until Text() is called.
class CapturedFd {
  public:
    // Flushing every C stream first keeps text buffered earlier out of the capture; dup saves the
    // original descriptor for Restore.
    explicit CapturedFd(int fd) : fd_(fd), file_(std::tmpfile()) {
        std::fflush(nullptr);
        saved_ = dup(fd_);
        // From here anything written to fd_, including by the code under test, lands in the
        // temporary file.
        dup2(fileno(file_), fd_);
    }
    ~CapturedFd() { Restore(); }
    // Restores first, so the output is flushed and complete and later writes go to the real
    // descriptor; then reads the file from its start.
    std::string Text() {
        Restore();
        std::string text;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

  private:
    void Restore() {
        // saved_ of -1 marks a finished capture, so Restore acts once, whether called by Text or
        // the destructor.
        if (saved_ < 0) return;
        std::fflush(nullptr);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }
    int fd_;
    FILE* file_;
    int saved_ = -1;
};

// The last three members are left null; tests fill in handlers such as onStart or onStop as they
// need.
ServiceDefinition Definition() {
    return {"cadMonitorCozimar", "VELMORA - Monitor Cozimar", "VELMORA", nullptr, nullptr, nullptr};
}

// argv as main receives it, from string literals.
int RunApplication(std::vector<std::string> arguments, const ServiceDefinition& service) {
    std::vector<char*> argv;
    // argv points into the vector's own strings and ends with a null entry, as main's does; argc
    // leaves that entry out.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    loop::MessageLoop loop;
    return RunServiceApplication(static_cast<int>(arguments.size()), argv.data(), service, loop);
}

TEST(ServiceApplicationTest, SwitchesAreSlashOrDashThenTheNameInAnyCase) {
    struct Case {
        const char* argument;
        bool found;
    } cases[] = {
        {"/INSTALL", true}, {"-install", true},   {"/Install", true},
        {"INSTALL", false}, {"--install", false}, {"/INSTALLX", false},
        {"/INST", false},   {"", false},          {"/", false},
    };
    // The name must match whole: "/INSTALLX" and "/INST" fail, as do "--install", a bare
    // "INSTALL", an empty argument and a lone "/".
    for (const auto& c : cases) {
        std::string program = "/INSTALL";  // argv[0] is the program, never a switch
        std::string argument = c.argument;
        char* argv[] = {program.data(), argument.data(), nullptr};
        EXPECT_EQ(HasSwitch(2, argv, "INSTALL"), c.found) << '"' << c.argument << '"';
    }
}

TEST(ServiceApplicationTest, LongOptionsAreTwoDashesThenTheExactName) {
    struct Case {
        const char* argument;
        bool found;
    } cases[] = {
        {"--help", true}, {"--HELP", false},   {"-help", false},
        {"/help", false}, {"--helpme", false}, {"--", false},
    };
    // Long options differ from switches: two dashes and exact case only. argv[0] is itself
    // "--help", so it must be skipped for the failing rows to fail.
    for (const auto& c : cases) {
        std::string program = "--help";
        std::string argument = c.argument;
        char* argv[] = {program.data(), argument.data(), nullptr};
        EXPECT_EQ(HasLongOption(2, argv, "help"), c.found) << '"' << c.argument << '"';
    }
}

TEST(ServiceApplicationTest, ExecutableIsFoundThroughProc) {
    EXPECT_EQ(ExecutableFileName(), fs::path(ExecutablePath()).filename().string());
    // The folder is joined to the file name by plain concatenation, so ExecutableFolder must end
    // with the separator.
    EXPECT_EQ(ExecutableFolder() + ExecutableFileName(), ExecutablePath());
    EXPECT_TRUE(fs::path(ExecutablePath()).is_absolute());
    // equivalent compares the files themselves, so a path reached through links still passes.
    EXPECT_TRUE(fs::equivalent(ExecutablePath(), fs::canonical("/proc/self/exe")));
}

TEST(ServiceApplicationTest, EventLogEntryIsOnePriorityLineOnStderrOffTheJournal) {
    // The second value names a stream that is not standard error, as when a child of a
    // journal-connected service redirected it.
    for (std::optional<std::string> journal : {std::optional<std::string>(), {"1:1"}}) {
        ScopedEnv env("JOURNAL_STREAM", journal);
        CapturedFd stderrCapture(STDERR_FILENO);
        ReportError("cadMonitorCozimar",
                    "Service failed on start: 'abc' is not a valid integer value");
        // Either way, the entry is a "<3>" priority prefix, the service name, the message and a
        // newline.
        EXPECT_EQ(stderrCapture.Text(),
                  "<3>cadMonitorCozimar: Service failed on start: 'abc' is not a valid integer "
                  "value\n");
    }
}

TEST(ServiceApplicationTest, WithoutServiceManagerOneEntryAndExitOneWithoutStarting) {
    // With neither variable set, the run must write one entry named after the executable file, not
    // the service, return 1 and never call onStart.
    ScopedEnv noSocket("NOTIFY_SOCKET", std::nullopt);
    ScopedEnv noJournal("JOURNAL_STREAM", std::nullopt);
    bool startCalled = false;
    auto service = Definition();
    service.onStart = [&](bool&) { startCalled = true; };
    CapturedFd stderrCapture(STDERR_FILENO);
    int status = RunApplication({"MonitorPedidoCozimar", "/SILENT"}, service);
    EXPECT_EQ(stderrCapture.Text(),
              "<3>" + ExecutableFileName() +
                  ": The service process could not connect to the service controller.\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(startCalled);
}

// Stands in for the service manager and records what it is told.
class RecordingNotifier : public Notifier {
  public:
    // The state is recorded before any throw, so the failing state still appears in states.
    void Send(ServiceState state, const std::string&) override {
        states.push_back(state);
        if (throwOn && state == *throwOn) throw Exception("notifier failed");
    }
    std::vector<ServiceState> states;
    // When set, Send throws on that one state, to test a failure inside the request loop.
    std::optional<ServiceState> throwOn;
};

using S = ServiceState;
using C = ControlCode;

// Runs the service thread's life on the test thread, with every request queued beforehand and
// the loop on a thread of its own, as the application runs them.
class ServiceApplicationThreadTest : public ::testing::Test {
  protected:
    // onStop records its thread so tests can compare it with the loop's thread.
    ServiceApplicationThreadTest() {
        service.onStart = [this](bool&) { ++starts; };
        service.onStop = [this](bool&) {
            ++stops;
            stopThread = std::this_thread::get_id();
        };
    }
    // `tick`, when given, is the loop's first work, as a tick in progress when the stop comes.
    int RunWith(std::vector<ControlCode> requests,
                std::function<void(loop::MessageLoop&)> tick = nullptr) {
        // Everything is queued before the service thread starts, so it finds the requests in
        // arrival order.
        for (auto code : requests) controls.Push(code);
        loop::MessageLoop loop;
        if (tick) loop.Post([&loop, tick] { tick(loop); });
        LoopEnd loopEnd;
        // loopEnd is signalled only after Run has returned on this thread.
        std::thread loopThread([&] {
            loop.Run();
            loopEnd.Signal();
        });
        loopThreadId = loopThread.get_id();
        // Standard error is captured only around RunServiceThread, so eventLog holds just the
        // entries it wrote.
        CapturedFd stderrCapture(STDERR_FILENO);
        int status = RunServiceThread(service, controls, notifier, loop, loopEnd);
        eventLog = stderrCapture.Text();
        loopThread.join();
        return status;
    }

    // Unset for the fixture's whole life, so entries are plain priority lines.
    ScopedEnv noJournal{"JOURNAL_STREAM", std::nullopt};
    ServiceDefinition service = Definition();
    ControlQueue controls;
    RecordingNotifier notifier;
    int starts = 0, stops = 0;
    std::thread::id stopThread, loopThreadId;
    std::string eventLog;
};

TEST_F(ServiceApplicationThreadTest, RequestsAreHandledInArrivalOrderUntilStop) {
    // Start gives StartPending and Running; Pause gives PausePending and Paused; Interrogate
    // repeats Paused. Continue gives ContinuePending and Running; Interrogate repeats Running;
    // Stop gives StopPending and Stopped.
    int status = RunWith({C::Pause, C::Interrogate, C::Continue, C::Interrogate, C::Stop});
    EXPECT_EQ(notifier.states, (std::vector<S>{S::StartPending, S::Running, S::PausePending,
                                               S::Paused, S::Paused, S::ContinuePending, S::Running,
                                               S::Running, S::StopPending, S::Stopped}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(stopThread, loopThreadId);  // the stop handler runs where the ticks run
    EXPECT_EQ(eventLog, "");
}

TEST_F(ServiceApplicationThreadTest, StopWhilePausedStopsTheService) {
    int status = RunWith({C::Pause, C::Stop});
    EXPECT_EQ(notifier.states, (std::vector<S>{S::StartPending, S::Running, S::PausePending,
                                               S::Paused, S::StopPending, S::Stopped}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stops, 1);
}

TEST_F(ServiceApplicationThreadTest, ShutdownStopsWithoutTheStopHandler) {
    // Shutdown reports StopPending and Stopped without calling onStop, and nothing follows Stopped
    // although a Stop is still queued.
    int status = RunWith({C::Shutdown, C::Stop});
    EXPECT_EQ(notifier.states,
              (std::vector<S>{S::StartPending, S::Running, S::StopPending, S::Stopped}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(eventLog, "");
}

// A stop always ends: a handler that fails is logged and one that answers false is not heard;
// the service never reports running again.
TEST_F(ServiceApplicationThreadTest, StopHandlerThatFailsOrRefusesStillStops) {
    struct Case {
        bool throws;
        std::string entry;
    } cases[] = {
        {true,
         "<3>cadMonitorCozimar: Service failed on stop: Can't connect to server on "
         "'127.0.0.1' (111)\n"},
        {false, ""},
    };
    for (const auto& c : cases) {
        notifier.states.clear();
        // Both onStop outcomes give one StopPending and then Stopped, with status 0; only the
        // throwing one writes an entry. The second Stop stays queued, so it is popped before the
        // next case.
        service.onStop = [&](bool& stopped) {
            if (c.throws) throw Exception("Can't connect to server on '127.0.0.1' (111)");
            stopped = false;
        };
        int status = RunWith({C::Stop, C::Stop});
        EXPECT_EQ(notifier.states,
                  (std::vector<S>{S::StartPending, S::Running, S::StopPending, S::Stopped}));
        EXPECT_EQ(eventLog, c.entry);
        EXPECT_EQ(status, 0);
        controls.Pop();  // the second stop, never taken
    }
}

// A tick that waits on something stalled: the stop asks it to return (QuitRequested), then
// interrupts it, and reports stopped only once it has returned.
TEST_F(ServiceApplicationThreadTest, StopInterruptsATickThatDoesNotReturnInTime) {
    std::mutex mutex;
    std::condition_variable changed;
    bool interrupted = false, sawQuit = false;
    std::vector<S> statesWhenTheTickReturned;
    // 100 ms into the stop, onInterrupt is called; the tick blocks until that flag is set, so the
    // interrupt is what lets it return.
    service.interruptAfter = std::chrono::milliseconds(100);
    service.onInterrupt = [&] {
        std::lock_guard lock(mutex);
        interrupted = true;
        changed.notify_all();
    };
    // When the tick returns, it records whether the quit was already requested and the states so
    // far, which must not yet include Stopped.
    int status = RunWith({C::Stop}, [&](loop::MessageLoop& loop) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return interrupted; });
        sawQuit = loop.QuitRequested();
        statesWhenTheTickReturned = notifier.states;
    });
    EXPECT_TRUE(interrupted);
    EXPECT_TRUE(sawQuit);
    EXPECT_EQ(statesWhenTheTickReturned,
              (std::vector<S>{S::StartPending, S::Running, S::StopPending}));
    EXPECT_EQ(notifier.states,
              (std::vector<S>{S::StartPending, S::Running, S::StopPending, S::Stopped}));
    EXPECT_EQ(stops, 1);  // after the tick
    EXPECT_EQ(status, 0);
    EXPECT_EQ(eventLog, "");
}

// Past the last bound the process reports stopped and ends, whatever the loop's thread waits on.
TEST(ServiceApplicationDeathTest, StopEndsTheProcessWhenTheTickNeverReturns) {
    // The threadsafe style re-runs the test binary for the death test instead of forking a process
    // that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv noJournal("JOURNAL_STREAM", std::nullopt);
    // In the child, the posted task sleeps forever, so neither the quit nor the interrupt at 50 ms
    // ends it. Past exitAfter (200 ms) the process must exit with code 0 and write the entry below
    // to stderr.
    EXPECT_EXIT(
        {
            auto service = Definition();
            service.interruptAfter = std::chrono::milliseconds(50);
            service.exitAfter = std::chrono::milliseconds(200);
            ControlQueue controls;
            controls.Push(C::Stop);
            ConsoleNotifier console("cadMonitorCozimar");
            loop::MessageLoop loop;
            loop.Post([] {
                for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
            });
            LoopEnd loopEnd;
            std::thread loopThread([&] { loop.Run(); });
            RunServiceThread(service, controls, console, loop, loopEnd);
        },
        ::testing::ExitedWithCode(0),
        "<3>cadMonitorCozimar: Service failed on stop: the work in progress did not end in time");
}

TEST_F(ServiceApplicationThreadTest, FailedStartReportsStoppedWithStatusOne) {
    struct Case {
        bool throws;
        std::string entry;
    } cases[] = {
        {false, ""},
        {true,
         "<3>cadMonitorCozimar: Service failed on start: 'abc' is not a valid integer value\n"},
    };
    // Whether onStart throws or answers false through started, the result is StartPending then
    // Stopped, status 1 and no onStop call; only the throw writes an entry.
    for (const auto& c : cases) {
        notifier.states.clear();
        service.onStart = [&](bool& started) {
            if (c.throws) throw Exception("'abc' is not a valid integer value");
            started = false;
        };
        int status = RunWith({});
        EXPECT_EQ(notifier.states, (std::vector<S>{S::StartPending, S::Stopped}));
        EXPECT_EQ(eventLog, c.entry);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(stops, 0);
    }
}

TEST_F(ServiceApplicationThreadTest, ErrorLeavingTheRequestLoopEndsTheService) {
    // The notifier throws on Paused after recording it; no Stop is queued, yet the service reports
    // Stopped, logs a "failed on execute" entry and returns 1.
    notifier.throwOn = S::Paused;
    int status = RunWith({C::Pause});
    EXPECT_EQ(notifier.states, (std::vector<S>{S::StartPending, S::Running, S::PausePending,
                                               S::Paused, S::Stopped}));
    EXPECT_EQ(eventLog, "<3>cadMonitorCozimar: Service failed on execute: notifier failed\n");
    EXPECT_EQ(status, 1);
}

TEST(ServiceApplicationTest, ConsoleShowsOneLinePerState) {
    ControlQueue controls;
    for (auto code : {C::Pause, C::Continue, C::Stop}) controls.Push(code);
    ConsoleNotifier console("cadMonitorCozimar");
    loop::MessageLoop loop;
    LoopEnd loopEnd;
    std::thread loopThread([&] {
        loop.Run();
        loopEnd.Signal();
    });
    // Standard output is captured from before RunServiceThread reports its first state until Text
    // is called.
    CapturedFd stdoutCapture(STDOUT_FILENO);
    RunServiceThread(Definition(), controls, console, loop, loopEnd);
    loopThread.join();
    EXPECT_EQ(stdoutCapture.Text(),
              "cadMonitorCozimar: start pending\n"
              "cadMonitorCozimar: running\n"
              "cadMonitorCozimar: pause pending\n"
              "cadMonitorCozimar: paused\n"
              "cadMonitorCozimar: continue pending\n"
              "cadMonitorCozimar: running\n"
              "cadMonitorCozimar: stop pending\n"
              "cadMonitorCozimar: stopped\n");
}

// A summary is shown next to running only: a paused or stopping service shows its bare state,
// and a summary with nobody connected goes nowhere.
TEST(ServiceApplicationTest, SummaryIsShownOnlyWhileRunningAndOnlyWhenConnected) {
    ConsoleNotifier console("cadMonitorCozimar");
    StatusSummary summary;
    CapturedFd stdoutCapture(STDOUT_FILENO);
    summary.Publish("unconnected");
    summary.Connect(&console);
    console.Report(S::StartPending);
    summary.Publish("too early");
    console.Report(S::Running);
    // Only this summary is shown, joined to "running" on one line, because Running was the last
    // state reported. After Paused, the next Running prints bare, and the summary published while
    // paused is not shown.
    summary.Publish("last cycle 21:05:27, 0.4 s: nothing in");
    console.Report(S::Paused);
    summary.Publish("while paused");
    console.Report(S::Running);
    summary.Connect(nullptr);
    summary.Publish("disconnected");
    EXPECT_EQ(stdoutCapture.Text(),
              "cadMonitorCozimar: start pending\n"
              "cadMonitorCozimar: running\n"
              "cadMonitorCozimar: running: last cycle 21:05:27, 0.4 s: nothing in\n"
              "cadMonitorCozimar: paused\n"
              "cadMonitorCozimar: running\n");
}

TEST(ServiceApplicationTest, SystemdIsToldReadyOnceAndStoppingOnStopPending) {
    // The path is made unique by the process id; any leftover file is removed before bind, which
    // would fail on it.
    fs::path socketPath = fs::temp_directory_path() / ("notify-test-" + std::to_string(getpid()));
    int receiver = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(receiver, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path longer than sun_path instead of writing past it.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    fs::remove(socketPath);
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval timeout{5, 0};
    // A 5 s timeout bounds each recv, so a missing datagram ends the reading loop instead of
    // blocking.
    setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ScopedEnv env("NOTIFY_SOCKET", socketPath.string());

    SystemdNotifier notifier;
    // Seven reports, repeats included, give seven datagrams. Only the first Running adds READY=1,
    // while every StopPending adds STOPPING=1.
    for (auto state : {S::StartPending, S::Running, S::Running, S::StopPending, S::Running,
                       S::StopPending, S::Stopped}) {
        notifier.Report(state);
    }
    std::vector<std::string> datagrams;
    char buffer[256];
    // Datagrams keep their boundaries, so each recv returns one report; a timeout ends the loop
    // early and the comparison then fails.
    for (int i = 0; i < 7; ++i) {
        ssize_t n = recv(receiver, buffer, sizeof buffer, 0);
        if (n < 0) break;
        datagrams.emplace_back(buffer, n);
    }
    close(receiver);
    fs::remove(socketPath);

    EXPECT_EQ(datagrams, (std::vector<std::string>{
                             "STATUS=start pending",
                             "STATUS=running\nREADY=1",
                             "STATUS=running",
                             "STATUS=stop pending\nSTOPPING=1",
                             "STATUS=running",
                             "STATUS=stop pending\nSTOPPING=1",
                             "STATUS=stopped",
                         }));
}

// Install and uninstall into a private unit folder. Skipped where systemd runs, since the
// install would then also reload and enable units on the machine.
class ServiceApplicationInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // sd_booted is positive only on a system booted with systemd.
        if (sd_booted() > 0) GTEST_SKIP() << "systemd runs here";
        folder = fs::temp_directory_path() / ("units-" + std::to_string(getpid()));
        fs::create_directories(folder);
        // The ScopedEnv is built only after the skip check, so MONITOR_UNIT_DIR points the install
        // at this private folder.
        unitDir.emplace("MONITOR_UNIT_DIR", folder.string());
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }
    struct Outcome {
        int status;
        std::string out, err;
    };
    // Prepends the program name and captures both streams around one run; stderr's Text is taken
    // before stdout's.
    Outcome Invoke(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "MonitorPedidoCozimar");
        CapturedFd out(STDOUT_FILENO), err(STDERR_FILENO);
        int status = RunApplication(arguments, Definition());
        std::string errText = err.Text();
        return {status, out.Text(), errText};
    }
    fs::path Unit() const { return folder / "cadMonitorCozimar.service"; }

    fs::path folder;
    std::optional<ScopedEnv> unitDir;
};

TEST_F(ServiceApplicationInstallTest, InstallWritesTheUnitAndUninstallRemovesIt) {
    auto installed = Invoke({"/INSTALL"});
    EXPECT_EQ(installed.status, 0);
    EXPECT_EQ(installed.out, "Service installed successfully\n");
    EXPECT_EQ(installed.err, "");
    // A checkout in a home folder gets home folders read-only, to reach its executable.
    const std::string home =
        ExecutablePath().starts_with("/home/") || ExecutablePath().starts_with("/root/")
            ? "read-only"
            : "yes";
    // The unit must match this text exactly, with ExecStart naming the running executable's path.
    EXPECT_EQ(teste::LeArquivo(Unit()),
              "[Unit]\n"
              "Description=VELMORA - Monitor Cozimar\n"
              "Wants=network-online.target\n"
              "After=network-online.target mariadb.service mysql.service\n"
              "PartOf=velmora.target\n"
              "\n"
              "[Service]\n"
              "Type=notify\n"
              "ExecStart=" +
                  ExecutablePath() +
                  "\n"
                  "Restart=on-failure\n"
                  "RestartSec=30\n"
                  "TimeoutStopSec=30\n"
                  "NoNewPrivileges=yes\n"
                  "CapabilityBoundingSet=\n"
                  "AmbientCapabilities=\n"
                  "ProtectSystem=strict\n"
                  "ProtectHome=" +
                  home +
                  "\n"
                  "PrivateTmp=yes\n"
                  "PrivateDevices=yes\n"
                  "PrivateUsers=yes\n"
                  "PrivateMounts=yes\n"
                  "ProtectKernelTunables=yes\n"
                  "ProtectKernelModules=yes\n"
                  "ProtectKernelLogs=yes\n"
                  "ProtectClock=yes\n"
                  "ProtectControlGroups=yes\n"
                  "ProtectHostname=yes\n"
                  "ProtectProc=invisible\n"
                  "ProcSubset=pid\n"
                  "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX\n"
                  "RestrictNamespaces=yes\n"
                  "RestrictRealtime=yes\n"
                  "RestrictSUIDSGID=yes\n"
                  "LockPersonality=yes\n"
                  "MemoryDenyWriteExecute=yes\n"
                  "SystemCallArchitectures=native\n"
                  "SystemCallFilter=@system-service\n"
                  "SystemCallFilter=~@privileged @resources\n"
                  "SystemCallErrorNumber=EPERM\n"
                  "UMask=0077\n"
                  "\n"
                  "[Install]\n"
                  "WantedBy=multi-user.target\n");

    // The dash form in lower case is accepted for uninstall too.
    auto uninstalled = Invoke({"-uninstall"});
    EXPECT_EQ(uninstalled.status, 0);
    EXPECT_EQ(uninstalled.out, "Service uninstalled successfully\n");
    EXPECT_FALSE(fs::exists(Unit()));
}

// The steps share one folder: the second install fails because the unit exists, and the second
// uninstall because it is gone. With the silent switch, stdout stays empty, while each failure
// still prints the display name and the system's text to stderr with status 1.
TEST_F(ServiceApplicationInstallTest, SilentHidesSuccessButNotFailure) {
    struct Step {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } steps[] = {
        {{"/install", "/silent"}, 0, ""},
        {{"/install", "-SILENT"}, 1, "VELMORA - Monitor Cozimar: File exists\n"},
        {{"/uninstall", "/Silent"}, 0, ""},
        {{"/uninstall", "/silent"}, 1, "VELMORA - Monitor Cozimar: No such file or directory\n"},
    };
    for (const auto& step : steps) {
        auto outcome = Invoke(step.arguments);
        EXPECT_EQ(outcome.status, step.status) << step.arguments[0];
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, step.err);
    }
}

TEST_F(ServiceApplicationInstallTest, InstallIsTestedBeforeUninstall) {
    // Given both switches, only the install happens: the unit exists afterwards and only the
    // install message is printed.
    auto outcome = Invoke({"/UNINSTALL", "/INSTALL"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "Service installed successfully\n");
    EXPECT_TRUE(fs::exists(Unit()));
}

TEST_F(ServiceApplicationInstallTest, InstallIntoAMissingFolderFailsWithTheSystemText) {
    // This inner value overrides the fixture's and is restored before TearDown removes the folder.
    ScopedEnv missing("MONITOR_UNIT_DIR", (folder / "missing").string());
    auto outcome = Invoke({"/INSTALL"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "VELMORA - Monitor Cozimar: No such file or directory\n");
}

TEST(ServiceApplicationTest, UnitQuotesAPathWithABlankAndEscapesPercent) {
    // A path with a blank must come out wrapped in double quotes, and each '%' doubled.
    std::string text = UnitText(Definition(), "/opt/my apps/100%/MonitorPedidoCozimar");
    EXPECT_NE(text.find("\nExecStart=\"/opt/my apps/100%%/MonitorPedidoCozimar\"\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace platform::service
