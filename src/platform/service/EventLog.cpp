#include "platform/service/EventLog.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform::service {

namespace {

// journald sets JOURNAL_STREAM to "device:inode" of the stream it hands the service; a child
// whose standard error was redirected elsewhere inherits the variable but not the stream.
bool StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr) return false;
    struct stat status {};
    if (fstat(STDERR_FILENO, &status) != 0) return false;
    std::string expected = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    return expected == stream;
}

bool SendToJournal(int level, std::string_view source, std::string_view text) {
    std::string message = "MESSAGE=" + std::string(text);
    std::string priority = "PRIORITY=" + std::to_string(level);
    std::string identifier = "SYSLOG_IDENTIFIER=" + std::string(source);
    iovec fields[] = {{message.data(), message.size()},
                      {priority.data(), priority.size()},
                      {identifier.data(), identifier.size()}};
    return sd_journal_sendv(fields, 3) >= 0;
}

// One write, so that lines of concurrent reporters never interleave.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12's char_traits.h: a known false positive
#endif
void WriteToStderr(int level, std::string_view source, std::string_view text) {
    std::string line =
        "<" + std::to_string(level) + ">" + std::string(source) + ": " + std::string(text) + "\n";
    while (write(STDERR_FILENO, line.data(), line.size()) < 0 && errno == EINTR) {
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void Report(int level, std::string_view source, std::string_view text) {
    try {
        if (StderrIsJournal() && SendToJournal(level, source, text)) return;
        WriteToStderr(level, source, text);
    } catch (...) {
        // Out of memory while building the entry: nothing is left to report it with.
    }
}

}  // namespace

void ReportError(std::string_view source, std::string_view text) { Report(3, source, text); }

void ReportWarning(std::string_view source, std::string_view text) { Report(4, source, text); }

}  // namespace platform::service
