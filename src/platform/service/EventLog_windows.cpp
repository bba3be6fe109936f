// The Windows application event log: one entry per report, registered under the source's name,
// category 0, event identifier 0, the text as its only string.

#include <windows.h>

#include "platform/WideText_windows.h"
#include "platform/service/EventLog.h"

namespace platform::service {

namespace {

void Report(WORD type, std::string_view source, std::string_view text) {
    try {
        std::wstring wideText = Widen(text);
        HANDLE log = RegisterEventSourceW(nullptr, Widen(source).c_str());
        if (log == nullptr) return;
        const wchar_t* strings[] = {wideText.c_str()};
        ReportEventW(log, type, 0, 0, nullptr, 1, 0, strings, nullptr);
        DeregisterEventSource(log);
    } catch (...) {
        // Out of memory while building the entry: nothing is left to report it with.
    }
}

}  // namespace

void ReportError(std::string_view source, std::string_view text) {
    Report(EVENTLOG_ERROR_TYPE, source, text);
}

void ReportWarning(std::string_view source, std::string_view text) {
    Report(EVENTLOG_WARNING_TYPE, source, text);
}

}  // namespace platform::service
