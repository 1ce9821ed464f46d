#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

namespace commtest {

// A device on the network that takes forwarded tag messages, on 127.0.0.1 with an ephemeral port. On each
// connection it reads the message (`messageBytes` of it), then sends its replies one by one, each after a
// pause so that each reaches the sender as a reply of its own, and then keeps the connection open until
// the sender closes it (or closes it itself, when told).
class NetworkTagDevice {
  public:
    NetworkTagDevice(std::size_t messageBytes, std::vector<std::string> replies, bool closeAfterReplies = false)
        : messageBytes_(messageBytes), replies_(std::move(replies)), closeAfterReplies_(closeAfterReplies) {
        thread_ = std::thread([this] { Serve(); });
    }
    ~NetworkTagDevice() {
        stop_ = true;
        thread_.join();
    }
    NetworkTagDevice(const NetworkTagDevice&) = delete;
    NetworkTagDevice& operator=(const NetworkTagDevice&) = delete;

    int port() const { return listener_.port(); }
    int Connections() const { return connections_.load(); }
    // The bytes received on connection n (0 first), complete once the sender has closed it.
    std::string Received(std::size_t n = 0) const {
        std::lock_guard lock(mutex_);
        return n < received_.size() ? received_[n] : std::string();
    }
    int Closed() const { return closed_.load(); }

  private:
    // Reads what comes within the wait; false when the sender closed or nothing came.
    bool ReadSome(int fd, std::size_t n, int waitMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1) return false;
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        std::lock_guard lock(mutex_);
        received_[n].append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    std::size_t Size(std::size_t n) const {
        std::lock_guard lock(mutex_);
        return received_[n].size();
    }

    void Serve() {
        for (std::size_t n = 0; !stop_; ++n) {
            const int fd = listener_.Accept(20);
            if (fd < 0) {
                --n;
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                received_.emplace_back();
            }
            ++connections_;
            while (Size(n) < messageBytes_ && ReadSome(fd, n, 5000)) {
            }
            for (const std::string& reply : replies_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            if (!closeAfterReplies_) {
                // Until the sender closes: a poll that times out is no end.
                while (!stop_) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 20) == 1) {
                        if (!ReadSome(fd, n, 0)) break;
                    }
                }
            }
            ::close(fd);
            ++closed_;
        }
    }

    const std::size_t messageBytes_;
    const std::vector<std::string> replies_;
    const bool closeAfterReplies_;
    testsupport::LoopbackListener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> closed_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::thread thread_;  // last: started when everything else is ready
};

}  // namespace commtest
