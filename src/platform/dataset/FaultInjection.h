#pragma once
// A countdown that makes the n-th statement sent through any connection fail, the way a network
// or a server fails. Tests loop it over every statement of a cycle to prove that no failure point
// loses or corrupts data, and read back which fault fired to prove that it did.
//
// It exists in test builds only (MONITOR_FAULT_INJECTION): elsewhere the connection's hooks are
// constants that say "no fault", the compiler drops every branch behind them, and the executable
// carries none of this code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dataset {

#ifdef MONITOR_FAULT_INJECTION
inline constexpr bool kFaultInjection = true;
#else
inline constexpr bool kFaultInjection = false;
#endif

enum class FaultMode {
    LostConnection,        // the statement never reaches the server
    LostReplyAfterCommit,  // the server runs the statement; its reply is lost
    ConnectFails,          // the link drops before the statement and reconnecting fails
    LostReadingRows,       // the server runs the statement and the link drops after the first
                           // row of its result has arrived (the reply, for one without rows)
};

// The fault that fired since the last ArmFault: at which statement (1 is the first one sent after
// arming), of which kind, and the statement's text as sent.
struct FiredFault {
    int64_t statement = 0;
    FaultMode mode = FaultMode::LostConnection;
    std::string text;
};

// Arms the countdown: the `nth` statement from now (1 is the next one) fails as `mode`, and the
// connection it ran on is closed. Later statements run normally. `nth` 0 disarms.
void ArmFault(int64_t nth, FaultMode mode);
// The statements sent since the last ArmFault (armed or not).
int64_t StatementsSinceArm();
// The fault that fired since the last ArmFault, if one did.
std::optional<FiredFault> FiredSinceArm();

// The messages of the injected failures, as the client library words its own.
inline constexpr const char* kInjectedLoss = "Lost connection to server during query (injected)";
inline constexpr const char* kInjectedConnectFailure = "Can't connect to server (injected)";

// For Connection: how the statement about to be sent must fail, if it must.
enum class FaultAction { None, FailBefore, FailAfter, FailConnect, FailReadingRows };
FaultAction CountStatement(std::string_view statement);
bool TakeConnectFault();

// The connection's hooks: each counts and answers in a test build, and is "no fault" elsewhere.
// The calls behind `if constexpr` need no definition where the branch is discarded.
inline FaultAction NextStatementFault(std::string_view statement) {
    if constexpr (kFaultInjection) return CountStatement(statement);
    return FaultAction::None;
}
// True once after a ConnectFails fault: the reconnect it forces must fail.
inline bool NextConnectFault() {
    if constexpr (kFaultInjection) return TakeConnectFault();
    return false;
}

}  // namespace platform::dataset
