#include "platform/loop/MessageLoop.h"

#include <algorithm>
#include <utility>

#include "platform/Exception.h"
#include "platform/loop/Timer.h"

namespace platform::loop {

MessageLoop::MessageLoop() = default;
MessageLoop::~MessageLoop() = default;

void MessageLoop::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (RunOneTask(lock)) continue;
        if (quit_) return;
        if (FireOneDueTimer(lock)) continue;
        auto deadline = NextDeadline();
        if (deadline == Clock::time_point::max()) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, deadline);
        }
    }
}

void MessageLoop::PostQuit() {
    std::lock_guard lock(mutex_);
    quit_ = true;
    changed_.notify_all();
}

bool MessageLoop::QuitRequested() const {
    std::lock_guard lock(mutex_);
    return quit_;
}

void MessageLoop::Post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    changed_.notify_all();
}

void MessageLoop::ProcessMessages() {
    std::unique_lock lock(mutex_);
    while (RunOneTask(lock)) {
    }
}

bool MessageLoop::RunOneTask(std::unique_lock<std::mutex>& lock) {
    if (tasks_.empty()) return false;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    Guard(task);
    lock.lock();
    return true;
}

bool MessageLoop::FireOneDueTimer(std::unique_lock<std::mutex>& lock) {
    auto now = Clock::now();
    Timer* due = nullptr;
    for (Timer* timer : timers_) {
        if (timer->Armed() && timer->deadline_ <= now &&
            (due == nullptr || timer->deadline_ < due->deadline_)) {
            due = timer;
        }
    }
    if (due == nullptr) return false;
    // The next tick of a handler that leaves the timer alone: one interval on from this one,
    // or straight after the handler when it ran longer than that.
    due->deadline_ = now + std::chrono::milliseconds(due->interval_);
    auto handler = due->onTimer;
    lock.unlock();
    if (handler) Guard(handler);
    lock.lock();
    return true;
}

MessageLoop::Clock::time_point MessageLoop::NextDeadline() const {
    auto next = Clock::time_point::max();
    for (const Timer* timer : timers_) {
        if (timer->Armed()) next = std::min(next, timer->deadline_);
    }
    return next;
}

void MessageLoop::Guard(const std::function<void()>& work) {
    auto report = [this](const std::exception& error) {
        if (!onException) return;
        try {
            onException(error);
        } catch (...) {
            // The reporter has nowhere left to report its own failure; the loop must go on.
        }
    };
    try {
        work();
    } catch (const std::exception& error) {
        report(error);
    } catch (...) {
        report(Exception("Unknown error"));
    }
}

}  // namespace platform::loop
