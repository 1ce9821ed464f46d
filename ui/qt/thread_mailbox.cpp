#include "ui/qt/thread_mailbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ui {

ThreadMailbox::ThreadMailbox() {
    // Non-blocking at both ends: Drain's read loop must stop at an empty pipe, and Post must not
    // wait on a full one.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
}

ThreadMailbox::~ThreadMailbox() {
    notifier_.reset();
    for (const int fd : pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

bool ThreadMailbox::Post(std::function<void()> work) {
    if (pipe_[1] < 0) return false;
    {
        platform::MutexLock lock(mutex_);
        queue_.push_back(std::move(work));
    }
    const char wake = 1;
    // A full pipe already holds a wake-up that is still to be read.
    const ssize_t written = ::write(pipe_[1], &wake, 1);
    return written == 1 || errno == EAGAIN;
}

void ThreadMailbox::Drain() {
    char buffer[256];
    while (::read(pipe_[0], buffer, sizeof buffer) > 0) {
    }
    for (;;) {
        std::function<void()> work;
        {
            platform::MutexLock lock(mutex_);
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

}  // namespace ui
