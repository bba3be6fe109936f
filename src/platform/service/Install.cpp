#include "platform/service/Install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/CaseInsensitive.h"
#include "platform/Exception.h"
#include "platform/FileDescriptor.h"
#include "platform/SystemError.h"
#include "platform/service/Executable.h"

extern char** environ;

namespace platform::service {

namespace {

std::string UnitName(const ServiceDefinition& service) { return service.name + ".service"; }

std::string UnitPath(const ServiceDefinition& service) {
    return UnitFolder() + "/" + UnitName(service);
}

// systemd expands '%' specifiers in ExecStart and splits it at blanks unless quoted.
std::string ExecStartValue(const std::string& executablePath) {
    std::string value;
    for (char c : executablePath) value += (c == '%') ? std::string("%%") : std::string(1, c);
    if (value.find(' ') != std::string::npos) value = "\"" + value + "\"";
    return value;
}

std::string GroupTarget(const std::string& loadGroup) { return AsciiLower(loadGroup) + ".target"; }

void WriteNewFile(const std::string& path, const std::string& text) {
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file.Valid()) throw SystemError();
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(file.Get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            auto error = SystemError();
            file.Close();
            unlink(path.c_str());
            throw error;
        }
        written += static_cast<size_t>(n);
    }
    if (file.Close() != 0) {
        auto error = SystemError();
        unlink(path.c_str());
        throw error;
    }
}

bool SystemctlPresent() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && access((folder + "/systemctl").c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// Whether systemd must be told about the unit: it runs on this machine and can be reached.
bool SystemdManagesUnits() { return sd_booted() > 0 && SystemctlPresent(); }

// Runs systemctl with `arguments` and waits for it; throws unless it succeeded.
void Systemctl(std::initializer_list<std::string> arguments) {
    std::vector<std::string> words{"systemctl"};
    words.insert(words.end(), arguments);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::string command;
    for (const auto& word : words) command += (command.empty() ? "" : " ") + word;

    pid_t child = 0;
    if (int error = posix_spawnp(&child, "systemctl", nullptr, nullptr, argv.data(), environ);
        error != 0) {
        throw Exception(command + ": " + std::strerror(error));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw SystemError();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw Exception(command + " failed");
    }
}

void PrintSuccess(const char* message, bool silent) {
    if (silent) return;
    std::fputs((std::string(message) + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int PrintFailure(const ServiceDefinition& service, const std::exception& error) {
    std::fputs((service.displayName + ": " + error.what() + "\n").c_str(), stderr);
    return 1;
}

// The sandbox of a network client that reads only its executable's folder (MONITOR.INI, and the
// certificates it names) and talks to two databases. It keeps root as its user but without any
// capability, in a read-only view of the machine.
std::string SandboxSettings(const std::string& executablePath) {
    std::string text;
    text += "NoNewPrivileges=yes\n";
    text += "CapabilityBoundingSet=\n";
    text += "AmbientCapabilities=\n";
    text += "ProtectSystem=strict\n";
    // Home folders are hidden, unless the executable (and so its MONITOR.INI) lives in one.
    const bool inHome = executablePath.starts_with("/home/") ||
                        executablePath.starts_with("/root/") ||
                        executablePath.starts_with("/run/user/");
    text += inHome ? "ProtectHome=read-only\n" : "ProtectHome=yes\n";
    text += "PrivateTmp=yes\n";
    text += "PrivateDevices=yes\n";
    text += "PrivateUsers=yes\n";
    text += "PrivateMounts=yes\n";
    text += "ProtectKernelTunables=yes\n";
    text += "ProtectKernelModules=yes\n";
    text += "ProtectKernelLogs=yes\n";
    text += "ProtectClock=yes\n";
    text += "ProtectControlGroups=yes\n";
    text += "ProtectHostname=yes\n";
    text += "ProtectProc=invisible\n";
    text += "ProcSubset=pid\n";
    // TCP to the databases; unix sockets for a local server, the journal and the notify socket.
    text += "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX\n";
    text += "RestrictNamespaces=yes\n";
    text += "RestrictRealtime=yes\n";
    text += "RestrictSUIDSGID=yes\n";
    text += "LockPersonality=yes\n";
    text += "MemoryDenyWriteExecute=yes\n";
    text += "SystemCallArchitectures=native\n";
    text += "SystemCallFilter=@system-service\n";
    text += "SystemCallFilter=~@privileged @resources\n";
    // A system call left out fails with an error instead of killing the service mid-cycle.
    text += "SystemCallErrorNumber=EPERM\n";
    text += "UMask=0077\n";
    return text;
}

}  // namespace

std::string UnitFolder() {
    const char* folder = std::getenv("MONITOR_UNIT_DIR");
    std::string result = (folder != nullptr && *folder != '\0') ? folder : "/etc/systemd/system";
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

std::string UnitText(const ServiceDefinition& service, const std::string& executablePath) {
    std::string text = "[Unit]\n";
    text += "Description=" + service.displayName + "\n";
    // After= alone orders but does not wait: the network is pulled in so that it is up at boot.
    text += "Wants=network-online.target\n";
    text += "After=network-online.target mariadb.service mysql.service\n";
    if (!service.loadGroup.empty()) text += "PartOf=" + GroupTarget(service.loadGroup) + "\n";
    text += "\n[Service]\n";
    text += "Type=notify\n";
    text += "ExecStart=" + ExecStartValue(executablePath) + "\n";
    text += "Restart=on-failure\n";
    // A start that fails at once (a database not up yet) is tried again every half minute,
    // without running into the manager's limit of quick restarts.
    text += "RestartSec=30\n";
    // The service ends within 20 s of a stop (a running cycle at its next whole row or order);
    // the margin covers a loaded machine before the manager kills it.
    text += "TimeoutStopSec=30\n";
    text += SandboxSettings(executablePath);
    text += "\n[Install]\n";
    text += "WantedBy=multi-user.target\n";
    return text;
}

int InstallService(const ServiceDefinition& service, bool silent) {
    try {
        std::string path = UnitPath(service);
        WriteNewFile(path, UnitText(service, ExecutablePath()));
        if (SystemdManagesUnits()) {
            try {
                Systemctl({"daemon-reload"});
                Systemctl({"--quiet", "enable", UnitName(service)});
            } catch (...) {
                unlink(path.c_str());
                throw;
            }
        }
    } catch (const std::exception& error) {
        return PrintFailure(service, error);
    }
    PrintSuccess("Service installed successfully", silent);
    // Advice is no success message: /SILENT does not hide it.
    if (service.installAdvice) {
        if (std::string advice = service.installAdvice(); !advice.empty()) {
            std::fputs((advice + "\n").c_str(), stderr);
        }
    }
    return 0;
}

int UninstallService(const ServiceDefinition& service, bool silent) {
    try {
        std::string path = UnitPath(service);
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) throw SystemError();
        // Refuse before disabling what could then not be removed.
        if (access(UnitFolder().c_str(), W_OK) != 0) throw SystemError();
        bool systemd = SystemdManagesUnits();
        if (systemd) Systemctl({"--quiet", "disable", UnitName(service)});
        if (unlink(path.c_str()) != 0) throw SystemError();
        if (systemd) Systemctl({"daemon-reload"});
    } catch (const std::exception& error) {
        return PrintFailure(service, error);
    }
    PrintSuccess("Service uninstalled successfully", silent);
    return 0;
}

}  // namespace platform::service
