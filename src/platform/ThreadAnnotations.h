#pragma once
// Which mutex guards which member, said in a way Clang's -Wthread-safety checks at compile time.
// On other compilers the macros expand to nothing and the types are plain std::mutex wrappers.
//
//   Mutex mutex_;
//   int count_ GUARDED_BY(mutex_);            // read or written only with mutex_ held
//   void AddLocked() REQUIRES(mutex_);        // the caller holds mutex_
//   void Add() EXCLUDES(mutex_);              // takes mutex_ itself
//   { MutexLock lock(mutex_); ++count_; }     // held until the end of the scope

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define THREAD_ANNOTATION_ATTRIBUTE__(x) __attribute__((x))
#else
#define THREAD_ANNOTATION_ATTRIBUTE__(x)
#endif

#define CAPABILITY(x) THREAD_ANNOTATION_ATTRIBUTE__(capability(x))
#define SCOPED_CAPABILITY THREAD_ANNOTATION_ATTRIBUTE__(scoped_lockable)
#define GUARDED_BY(x) THREAD_ANNOTATION_ATTRIBUTE__(guarded_by(x))
#define REQUIRES(...) THREAD_ANNOTATION_ATTRIBUTE__(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) THREAD_ANNOTATION_ATTRIBUTE__(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) THREAD_ANNOTATION_ATTRIBUTE__(acquire_capability(__VA_ARGS__))
#define RELEASE(...) THREAD_ANNOTATION_ATTRIBUTE__(release_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) THREAD_ANNOTATION_ATTRIBUTE__(assert_capability(x))

namespace platform {

// A std::mutex the analysis knows as a capability.
class CAPABILITY("mutex") Mutex {
  public:
    // For work that must run unlocked in the middle of a locked stretch: Unlock, work, Lock.
    void Unlock() RELEASE() { mutex_.unlock(); }
    void Lock() ACQUIRE() { mutex_.lock(); }
    // Tells the analysis that this mutex is held where it cannot see it: reached through
    // another object that shares it.
    void AssertHeld() const ASSERT_CAPABILITY(this) {}

  private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds `mutex` from construction to the end of the scope.
class SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Waits for one notification of `condition` (or a spurious wake-up): the mutex is released
    // while waiting and held again on return, so the caller tests its condition in a loop.
    void Wait(std::condition_variable& condition) { condition.wait(lock_); }
    template <typename TimePoint>
    void WaitUntil(std::condition_variable& condition, const TimePoint& deadline) {
        condition.wait_until(lock_, deadline);
    }

  private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace platform
