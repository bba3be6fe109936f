#include "platform/dataset/FaultInjection.h"

#include <atomic>

namespace platform::dataset {
namespace {

std::atomic<int64_t> target{0};  // 0: disarmed
std::atomic<int64_t> counted{0};
std::atomic<FaultMode> faultMode{FaultMode::LostConnection};

}  // namespace

void ArmFault(int64_t nth, FaultMode mode) {
    faultMode = mode;
    counted = 0;
    target = nth;
}

int64_t StatementsSinceArm() { return counted; }

FaultAction NextStatementFault() {
    const int64_t number = ++counted;
    if (target.load(std::memory_order_relaxed) == 0 || number != target) return FaultAction::None;
    return faultMode == FaultMode::LostConnection ? FaultAction::FailBefore
                                                  : FaultAction::FailAfter;
}

}  // namespace platform::dataset
