#pragma once

#include <QSocketNotifier>
#include <deque>
#include <functional>
#include <memory>

#include "platform/mutex.h"

namespace ui {

// Work handed to the window thread from any thread: Post queues a function under a lock and wakes the
// window thread through a pipe, whose read end the window thread's event loop watches; there each queued
// function runs in the order posted. Qt's own event posting is not used from the other threads, so that
// every hand-over is through a lock and a file descriptor that the thread checker of the TSan build sees.
// Made and destroyed on the window thread; functions still queued then are dropped.
class ThreadMailbox {
  public:
    ThreadMailbox();
    ~ThreadMailbox();
    ThreadMailbox(const ThreadMailbox&) = delete;
    ThreadMailbox& operator=(const ThreadMailbox&) = delete;

    // Any thread; returns at once. False when the mailbox could not be woken (the function is dropped).
    bool Post(std::function<void()> work);

  private:
    void Drain();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    platform::Mutex mutex_;
    std::deque<std::function<void()>> queue_ GUARDED_BY(mutex_);
};

}  // namespace ui
