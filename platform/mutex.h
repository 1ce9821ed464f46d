#pragma once
// A mutex and its lock guard that carry Clang's thread-safety annotations, so that the rule "this member is only
// touched while that lock is held" is written on the member and checked by the compiler (clang++
// -Wthread-safety, the thread-safety pass of scripts/test.sh) instead of told in a comment. Under other compilers
// the annotations are empty and the two classes are std::mutex and std::unique_lock.
//
//   mutable platform::Mutex mutex_;
//   int count_ GUARDED_BY(mutex_) = 0;
//   void Bump() EXCLUDES(mutex_);           // takes the lock itself
//   void BumpLocked() REQUIRES(mutex_);     // the caller holds it
//   void Bump() { platform::MutexLock lock(mutex_); ++count_; }
//
// A lambda run under the lock (a wait's predicate) says so with REQUIRES: [this]() REQUIRES(mutex_) { ... }.

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define AEI_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define AEI_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) AEI_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY AEI_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) AEI_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) AEI_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) AEI_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) AEI_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) AEI_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) AEI_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) AEI_THREAD_ANNOTATION(lock_returned(x))

namespace platform {

class MutexLock;

class CAPABILITY("mutex") Mutex {
  public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() ACQUIRE() { mutex_.lock(); }
    void Unlock() RELEASE() { mutex_.unlock(); }

  private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds the mutex from construction to destruction (or to Unlock). The waits give the mutex up while they wait
// and hold it again when they return, as std::condition_variable's do; to the checker it is held throughout.
class SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Gives the mutex up before the end of the scope (and takes it again with Lock).
    void Unlock() RELEASE() { lock_.unlock(); }
    void Lock() ACQUIRE() { lock_.lock(); }

    void Wait(std::condition_variable& changed) { changed.wait(lock_); }
    template <typename Predicate>
    void Wait(std::condition_variable& changed, Predicate done) {
        changed.wait(lock_, done);
    }
    template <typename Rep, typename Period>
    std::cv_status WaitFor(std::condition_variable& changed, const std::chrono::duration<Rep, Period>& time) {
        return changed.wait_for(lock_, time);
    }
    template <typename Rep, typename Period, typename Predicate>
    bool WaitFor(std::condition_variable& changed, const std::chrono::duration<Rep, Period>& time, Predicate done) {
        return changed.wait_for(lock_, time, done);
    }
    template <typename Clock, typename Duration>
    std::cv_status WaitUntil(std::condition_variable& changed, const std::chrono::time_point<Clock, Duration>& end) {
        return changed.wait_until(lock_, end);
    }
    template <typename Clock, typename Duration, typename Predicate>
    bool WaitUntil(std::condition_variable& changed, const std::chrono::time_point<Clock, Duration>& end,
                   Predicate done) {
        return changed.wait_until(lock_, end, done);
    }

  private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace platform
