/*
 * Runs one job at a time on a thread of its own and keeps each run's record until its thread is
 * joined. Start reaps ended runs, refuses while the current one is busy, then launches the job.
 */
#include "comm/worker_thread.h"

#include <exception>
#include <system_error>

#include "core/logs/diagnostics.h"

namespace comm {

WorkerThread::WorkerThread(std::string name, core::Diagnostics* diagnostics)
    : name_(std::move(name)), diagnostics_(diagnostics) {}

WorkerThread::~WorkerThread() {
    for (auto& run : runs_) {
        if (run->thread.joinable()) run->thread.join();
    }
}

bool WorkerThread::Start(std::function<void()> job) {
    Reap();
    if (Busy()) return false;
    auto run = std::make_unique<Run>();
    // The record lives on the heap, so this pointer stays valid when runs_ grows or moves its
    // elements.
    Run* started = run.get();
    try {
        started->thread = std::thread([this, started, job = std::move(job)] {
            try {
                job();
            } catch (const std::exception& e) {
                if (diagnostics_) diagnostics_->WriteMaintLog(name_ + " thread ended by an error: " + e.what());
            }
            // Set last, also after a caught exception, so Busy turns false only once the job is
            // over.
            started->ended.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        if (diagnostics_) diagnostics_->WriteMaintLog("Could not create the " + name_ + " thread");
        return false;
    }
    runs_.push_back(std::move(run));
    current_ = started;
    return true;
}

bool WorkerThread::Busy() const { return current_ != nullptr && !current_->ended.load(std::memory_order_acquire); }

// Busy reports false from here on, yet the run stays in runs_ and is still joined later.
void WorkerThread::Forget() { current_ = nullptr; }

void WorkerThread::Reap() {
    for (auto it = runs_.begin(); it != runs_.end();) {
        Run& run = **it;
        if (!run.ended.load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        // The job has already ended, so this join waits only for the thread's exit.
        run.thread.join();
        if (current_ == &run) current_ = nullptr;
        it = runs_.erase(it);
    }
}

}  // namespace comm
