/*
 * A mutex-guarded queue of control codes in arrival order: Push appends and wakes one waiter, and
 * Pop blocks until a code is present.
 */
#include "platform/service/ControlQueue.h"

namespace platform::service {

void ControlQueue::Push(ControlCode code) {
    MutexLock lock(mutex_);
    codes_.push_back(code);
    pushed_.notify_one();
}

ControlCode ControlQueue::Pop() {
    MutexLock lock(mutex_);
    while (codes_.empty()) lock.Wait(pushed_);
    ControlCode code = codes_.front();
    codes_.pop_front();
    return code;
}

}  // namespace platform::service
