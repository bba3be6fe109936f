/*
 * Keeps one process-wide statement countdown under a mutex: ArmFault resets it, and CountStatement
 * advances it once per statement and, on the armed count, records the fault and tells the
 * connection how to fail. A ConnectFails fault also leaves a flag that TakeConnectFault hands out
 * once, so the forced reconnect fails too.
 */
#include "platform/dataset/FaultInjection.h"

#include <utility>

#include "platform/ThreadAnnotations.h"

namespace platform::dataset {
namespace {

// Statements come from the cycle's thread and, for log lines, from the service thread: one
// mutex keeps the count and the record of what fired together.
Mutex mutex;
int64_t target GUARDED_BY(mutex) = 0;  // 0: disarmed
int64_t counted GUARDED_BY(mutex) = 0;
FaultMode faultMode GUARDED_BY(mutex) = FaultMode::LostConnection;
std::optional<FiredFault> fired GUARDED_BY(mutex);
bool connectFailPending GUARDED_BY(mutex) = false;

}  // namespace

void ArmFault(int64_t nth, FaultMode mode) {
    MutexLock lock(mutex);
    faultMode = mode;
    counted = 0;
    target = nth;
    fired.reset();
    connectFailPending = false;
}

int64_t StatementsSinceArm() {
    MutexLock lock(mutex);
    return counted;
}

std::optional<FiredFault> FiredSinceArm() {
    MutexLock lock(mutex);
    return fired;
}

FaultAction CountStatement(std::string_view statement) {
    MutexLock lock(mutex);
    // With ArmFault(3, mode) the counts 1 and 2 return None, 3 fires, and later counts pass it, so
    // a fault fires at most once per arming; a target of 0 never matches.
    if (++counted != target) return FaultAction::None;
    fired = FiredFault{counted, faultMode, std::string(statement)};
    switch (faultMode) {
        case FaultMode::LostConnection:
            return FaultAction::FailBefore;
        case FaultMode::LostReplyAfterCommit:
            return FaultAction::FailAfter;
        case FaultMode::ConnectFails:
            connectFailPending = true;
            return FaultAction::FailConnect;
        case FaultMode::LostReadingRows:
            return FaultAction::FailReadingRows;
    }
    return FaultAction::None;
}

bool TakeConnectFault() {
    MutexLock lock(mutex);
    // Returns the flag and clears it, so only the first connect after the fault fails.
    return std::exchange(connectFailPending, false);
}

}  // namespace platform::dataset
