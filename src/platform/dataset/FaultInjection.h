#pragma once
// A test-only countdown that makes the n-th statement sent through any connection fail, the way
// a network or a server fails: before the server saw it, or after the server ran and committed
// it but before its reply arrived. Tests loop it over every statement of a cycle to prove that
// no failure point loses or corrupts data. Disarmed, it costs one atomic increment per statement.

#include <cstdint>

namespace platform::dataset {

enum class FaultMode {
    LostConnection,        // the statement never reaches the server
    LostReplyAfterCommit,  // the server runs the statement; its reply is lost
};

// Arms the countdown: the `nth` statement from now (1 is the next one) fails as `mode`, and the
// connection it ran on is closed. Later statements run normally. `nth` 0 disarms.
void ArmFault(int64_t nth, FaultMode mode);
// The statements sent since the last ArmFault (armed or not).
int64_t StatementsSinceArm();

// For Connection: counts one statement and says how it must fail, if it must.
enum class FaultAction { None, FailBefore, FailAfter };
FaultAction NextStatementFault();

}  // namespace platform::dataset
