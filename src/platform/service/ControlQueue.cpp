#include "platform/service/ControlQueue.h"

namespace platform::service {

void ControlQueue::Push(ControlCode code) {
    std::lock_guard lock(mutex_);
    codes_.push_back(code);
    pushed_.notify_one();
}

ControlCode ControlQueue::Pop() {
    std::unique_lock lock(mutex_);
    pushed_.wait(lock, [this] { return !codes_.empty(); });
    ControlCode code = codes_.front();
    codes_.pop_front();
    return code;
}

}  // namespace platform::service
