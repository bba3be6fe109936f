/*
 * Tests MessageLoop and Timer together: tasks and quits posted from other threads, ticks that
 * disable themselves, pump ProcessMessages and re-arm, timers that must never fire, a quit
 * arriving mid-tick, and exceptions leaving ticks and tasks. Every test builds a loop and arms a
 * Watchdog, so a lost quit fails the test rather than hanging it. It then blocks in Run on the
 * test thread and checks the results after Run returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exception.h"
#include "platform/loop/MessageLoop.h"
#include "platform/loop/Timer.h"

namespace platform::loop {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Ends the loop after `limit` should the test's own quit never come, so that a fault fails the
// test instead of hanging it.
class Watchdog {
  public:
    // wait_for with a predicate returns false only when the limit passed with done_ still false;
    // only then does it post the quit.
    Watchdog(MessageLoop& loop, std::chrono::seconds limit)
        : thread_([this, &loop, limit] {
              std::unique_lock lock(mutex_);
              if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) loop.PostQuit();
          }) {}
    // done_ is set under the mutex before notifying, so the waiting thread either sees it on its
    // check or is woken. join ends the thread before the loop it refers to goes out of scope.
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    // Declared last so the mutex, condition variable and flag exist before the thread starts using
    // them.
    std::thread thread_;
};

TEST(MessageLoopTest, PostedTasksRunInOrderOnTheLoopThreadBeforeTheQuit) {
    MessageLoop loop;
    Watchdog watchdog(loop, 10s);
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    // Tasks and the quit come from another thread, the quit last; all three tasks must still run,
    // in order.
    std::thread poster([&] {
        for (int i = 1; i <= 3; ++i) {
            loop.Post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
        loop.PostQuit();
    });
    loop.Run();
    poster.join();

    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // Each task must have run on the thread that called Run, not on the poster.
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// A service can end before the main thread reaches Run; the quit must not be lost.
TEST(MessageLoopTest, QuitPostedBeforeRunEndsItOnceThePendingTasksRan) {
    MessageLoop loop;
    Watchdog watchdog(loop, 60s);
    bool ran = false;
    loop.Post([&] { ran = true; });
    loop.PostQuit();
    auto started = Clock::now();
    loop.Run();
    EXPECT_TRUE(ran);
    // Had the early quit been lost, only the watchdog would end Run, at 60 s, which fails this 30
    // s bound.
    EXPECT_LT(Clock::now() - started, 30s) << "the early quit was lost";
}

// The cycle discipline: each tick disables the timer, works a while pumping messages, and
// enables it again; the next tick must come a full interval after that, never during the work.
TEST(MessageLoopTest, TickComesOneIntervalAfterTheHandlerReturnedAndNeverNests) {
    constexpr auto interval = 40ms;
    MessageLoop loop;
    Watchdog watchdog(loop, 20s);
    Timer timer(loop);
    std::vector<Clock::time_point> starts, ends;
    bool inside = false, nested = false;
    timer.onTimer = [&] {
        // Disabled first, so pumping below cannot deliver this timer's next tick; nested records a
        // tick that arrived anyway.
        timer.SetEnabled(false);
        if (inside) nested = true;
        inside = true;
        starts.push_back(Clock::now());
        // Work longer than the interval, pumping as long work does.
        auto until = Clock::now() + 2 * interval;
        while (Clock::now() < until) {
            loop.ProcessMessages();
            std::this_thread::sleep_for(5ms);
        }
        ends.push_back(Clock::now());
        inside = false;
        // Four ticks give three gaps to measure; the last one quits without re-enabling.
        if (starts.size() == 4) {
            loop.PostQuit();
            return;
        }
        timer.SetEnabled(true);
    };
    timer.SetInterval(interval.count());
    auto enabledAt = Clock::now();
    timer.SetEnabled(true);
    loop.Run();

    ASSERT_EQ(starts.size(), 4u);
    EXPECT_FALSE(nested);
    // The handler takes about 80 ms, yet each tick must start a full interval after enabling or
    // after the previous tick ended.
    EXPECT_GE(starts[0] - enabledAt, interval);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - ends[i - 1], interval);
}

TEST(MessageLoopTest, DisabledTimerAndIntervalZeroNeverTick) {
    MessageLoop loop;
    Watchdog watchdog(loop, 10s);
    int zeroTicks = 0, disabledTicks = 0, stoppedTicks = 0;

    Timer zero(loop);
    zero.onTimer = [&] { ++zeroTicks; };
    // zero never gets an interval; it stays enabled, as checked after Run, yet must never tick.
    zero.SetEnabled(true);

    Timer disabled(loop);
    disabled.onTimer = [&] { ++disabledTicks; };
    disabled.SetInterval(10);
    disabled.SetEnabled(true);
    disabled.SetEnabled(false);

    Timer stopped(loop);  // enabled, then its interval set to 0
    stopped.onTimer = [&] { ++stoppedTicks; };
    stopped.SetInterval(10);
    stopped.SetEnabled(true);
    // Setting the interval to 0 while enabled must cancel the pending tick.
    stopped.SetInterval(0);

    Timer end(loop);
    end.onTimer = [&] { loop.PostQuit(); };
    // end quits after 200 ms, ample time for the 10 ms timers to have ticked had they been armed.
    end.SetInterval(200);
    end.SetEnabled(true);
    loop.Run();

    EXPECT_TRUE(zero.Enabled());
    EXPECT_EQ(zeroTicks, 0);
    EXPECT_EQ(disabledTicks, 0);
    EXPECT_EQ(stoppedTicks, 0);
}

TEST(MessageLoopTest, TimerEnabledFromAnotherThreadTicksOnTheLoopThread) {
    MessageLoop loop;
    Watchdog watchdog(loop, 10s);
    Timer timer(loop);
    int ticks = 0;
    std::thread::id tickThread;
    timer.onTimer = [&] {
        ++ticks;
        tickThread = std::this_thread::get_id();
        timer.SetEnabled(false);
        loop.PostQuit();
    };
    // The loop is already idle, waiting with no timer armed, when the other thread arms it.
    std::thread arming([&] {
        std::this_thread::sleep_for(50ms);
        timer.SetInterval(20);
        timer.SetEnabled(true);
    });
    loop.Run();
    arming.join();

    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(tickThread, std::this_thread::get_id());
}

TEST(MessageLoopTest, QuitDuringATickTakesEffectWhenTheTickReturns) {
    MessageLoop loop;
    Watchdog watchdog(loop, 10s);
    Timer timer(loop);
    std::vector<std::string> events;
    timer.onTimer = [&] {
        events.push_back("tick");
        // The other thread is joined, so the quit and the task are both queued before
        // ProcessMessages runs.
        std::thread other([&] {
            loop.PostQuit();
            loop.Post([&] { events.push_back("task"); });
        });
        other.join();
        // ProcessMessages runs the queued task and records the quit, but the loop does not end
        // inside the tick. Run ends once the tick returns, with no second tick, although the timer
        // stays due.
        loop.ProcessMessages();
        events.push_back(loop.QuitRequested() ? "quit recorded" : "no quit");
        events.push_back("tick end");
    };
    timer.SetInterval(1);  // left enabled: one more tick would be due at once
    timer.SetEnabled(true);
    loop.Run();

    EXPECT_EQ(events, (std::vector<std::string>{"tick", "task", "quit recorded", "tick end"}));
}

TEST(MessageLoopTest, ErrorsLeavingTicksAndTasksReachOnExceptionAndTheLoopGoesOn) {
    MessageLoop loop;
    Watchdog watchdog(loop, 10s);
    std::vector<std::string> errors;
    loop.onException = [&](const std::exception& error) { errors.push_back(error.what()); };
    Timer timer(loop);
    int ticks = 0;
    timer.onTimer = [&] {
        timer.SetEnabled(false);
        if (++ticks == 1) {
            // Re-enabled before throwing, so a second tick comes only if the loop survives the
            // exception.
            timer.SetEnabled(true);
            throw Exception("tick failed");
        }
        loop.PostQuit();
    };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    loop.Post([] { throw Exception("task failed"); });
    loop.Run();

    EXPECT_EQ(ticks, 2);
    // The task posted before Run fails first, the first tick 10 ms later.
    EXPECT_EQ(errors, (std::vector<std::string>{"task failed", "tick failed"}));
}

}  // namespace
}  // namespace platform::loop
