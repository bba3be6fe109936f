#include "platform/loop/MessageLoop.h"

#include <algorithm>
#include <utility>

#include "platform/Exception.h"
#include "platform/loop/Timer.h"

namespace platform::loop {

MessageLoop::MessageLoop() = default;
MessageLoop::~MessageLoop() = default;

void MessageLoop::Run() {
    MutexLock lock(mutex_);
    for (;;) {
        if (RunOneTask()) continue;
        if (quit_) return;
        if (FireOneDueTimer()) continue;
        auto deadline = NextDeadline();
        if (deadline == Clock::time_point::max()) {
            lock.Wait(changed_);
        } else {
            lock.WaitUntil(changed_, deadline);
        }
    }
}

void MessageLoop::PostQuit() {
    MutexLock lock(mutex_);
    quit_ = true;
    changed_.notify_all();
}

bool MessageLoop::QuitRequested() const {
    MutexLock lock(mutex_);
    return quit_;
}

void MessageLoop::Post(std::function<void()> task) {
    MutexLock lock(mutex_);
    tasks_.push_back(std::move(task));
    changed_.notify_all();
}

void MessageLoop::ProcessMessages() {
    MutexLock lock(mutex_);
    while (RunOneTask()) {
    }
}

bool MessageLoop::RunOneTask() {
    if (tasks_.empty()) return false;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    mutex_.Unlock();
    Guard(task);
    mutex_.Lock();
    return true;
}

bool MessageLoop::FireOneDueTimer() {
    auto now = Clock::now();
    Timer* due = nullptr;  // the armed timer with the earliest deadline that has passed
    auto dueAt = Clock::time_point::max();
    for (Timer* timer : timers_) {
        timer->loop_.mutex_.AssertHeld();  // a bound timer's loop is this one
        if (timer->Armed() && timer->deadline_ <= now && timer->deadline_ < dueAt) {
            due = timer;
            dueAt = timer->deadline_;
        }
    }
    if (due == nullptr) return false;
    due->loop_.mutex_.AssertHeld();
    // The next tick of a handler that leaves the timer alone: one interval on from this one,
    // or straight after the handler when it ran longer than that.
    due->deadline_ = now + std::chrono::milliseconds(due->interval_);
    auto handler = due->onTimer;
    mutex_.Unlock();
    if (handler) Guard(handler);
    mutex_.Lock();
    return true;
}

MessageLoop::Clock::time_point MessageLoop::NextDeadline() const {
    auto next = Clock::time_point::max();
    for (const Timer* timer : timers_) {
        timer->loop_.mutex_.AssertHeld();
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
