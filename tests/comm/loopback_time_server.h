#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

namespace commtest {

// A time server on 127.0.0.1 with an ephemeral port, on a thread of its own. Each connection gets the
// reply: at once (a daytime server) or after the request line ending in "\r\n" (the host software); then
// the server closes it. A silent server takes the request line and never answers, keeping every connection
// open until it goes (the request's arrival tells a test that the client now waits for the reply).
class LoopbackTimeServer {
  public:
    enum class Mode { kAnswerAtOnce, kAnswerAfterRequest, kSilent };

    LoopbackTimeServer(Mode mode, std::string reply) : mode_(mode), reply_(std::move(reply)) {
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackTimeServer() {
        stop_ = true;
        thread_.join();
        for (const int fd : open_) ::close(fd);
    }
    LoopbackTimeServer(const LoopbackTimeServer&) = delete;
    LoopbackTimeServer& operator=(const LoopbackTimeServer&) = delete;

    int port() const { return listener_.port(); }
    int Connections() const { return connections_.load(); }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void Serve() {
        while (!stop_) {
            const int fd = listener_.Accept(20);
            if (fd < 0) continue;
            ++connections_;
            if (mode_ != Mode::kAnswerAtOnce) {
                std::string request;
                char c = 0;
                while (request.size() < 200 && !request.ends_with("\r\n")) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 5000) != 1 || ::recv(fd, &c, 1, 0) != 1) break;
                    request += c;
                }
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            if (mode_ == Mode::kSilent) {
                open_.push_back(fd);
                continue;
            }
            (void)!::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    const Mode mode_;
    const std::string reply_;
    testsupport::LoopbackListener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> open_;  // the silent server's connections (server thread only, then the destructor)
    std::thread thread_;     // last: started when everything else is ready
};

}  // namespace commtest
