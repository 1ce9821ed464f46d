#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>

namespace core {
class Diagnostics;
}

namespace comm {

// One kind of worker thread (the TCP sender, e-mail, a clock request): a thread that performs one blocking
// job and ends. At most one of a kind runs at a time; its busy marker is set by Start and cleared by the
// thread itself, with release ordering, as the last thing it does, so a scheduler that sees it cleared
// (acquire) also sees everything the thread wrote before.
//
// Threads are never waited for while they run: the scheduler only tests the marker. A thread that has
// ended is joined at the next Start or Reap; one that was forgotten (Forget) is joined once it ends. The
// destructor joins every thread still running, so whoever owns the worker must first end their blocking
// calls (shut their sockets down).
//
// Every member is for the one thread that schedules the workers (the main thread); the job runs on its
// own thread.
class WorkerThread {
  public:
    // name appears in the maintenance log line of a job that ended with an exception; diagnostics must
    // outlive the worker (null: no line).
    WorkerThread(std::string name, core::Diagnostics* diagnostics);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs job on a new thread and marks the worker busy; false (and nothing started) while the worker
    // is busy or no thread can be created.
    bool Start(std::function<void()> job);

    // True from Start until the job has returned.
    bool Busy() const;

    // Stops watching the running thread: the worker is no longer busy, so the next Start may run a new
    // one beside it; the old thread runs to its end and is joined later.
    void Forget();

    // Joins the threads that have ended.
    void Reap();

  private:
    struct Run {
        std::thread thread;
        std::atomic<bool> ended{false};
    };

    const std::string name_;
    core::Diagnostics* const diagnostics_;
    std::list<std::unique_ptr<Run>> runs_;  // every thread not yet joined, the current one last
    Run* current_ = nullptr;                // the watched run, null when forgotten or none started
};

}  // namespace comm
