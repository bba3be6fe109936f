#pragma once
// The event log: where errors that no caller can handle end, each as one entry with a source
// (who reports) and a text.

#include <string_view>

namespace platform::service {

// Writes one error entry. When standard error is connected to the journal (JOURNAL_STREAM names
// the device and inode of file descriptor 2) the entry goes to the journal with priority 3 and
// `source` as its identifier; otherwise it is the line "<3>source: text" on standard error,
// written at once. Never throws.
void ReportError(std::string_view source, std::string_view text);

// Writes one warning entry: as ReportError, with priority 4 ("<4>source: text").
void ReportWarning(std::string_view source, std::string_view text);

}  // namespace platform::service
