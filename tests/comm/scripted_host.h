#pragma once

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

// What the hand-played host does on one connection: it answers the first line with firstReply and, once a
// FIN line has come, with finReply. An empty reply closes the host's side instead; neverAnswer keeps the
// connection open without a word until the client goes.
struct HostSession {
    std::string firstReply;
    std::string finReply;
    bool neverAnswer = false;
    int finReplyDelayMs = 0;  // real time the host takes before it answers the FIN line
};

// A host on loopback that plays its sessions, one per connection, in order. What the client sent on each
// connection is kept; read it after Join, or while running through the atomic flags.
class ScriptedHost {
  public:
    // highestPort: the host listens on a free port up to it (LoopbackListener), else on an ephemeral one.
    explicit ScriptedHost(std::vector<HostSession> sessions, int highestPort = 0)
        : listener_(8, "127.0.0.1", highestPort), sessions_(std::move(sessions)) {
        received_.resize(sessions_.size());
        thread_ = std::thread([this] { Serve(); });
    }
    ScriptedHost(std::string firstReply, std::string finReply)
        : ScriptedHost(std::vector<HostSession>{{std::move(firstReply), std::move(finReply)}}) {}
    ~ScriptedHost() { Join(); }

    int port() const { return listener_.port(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

    // What the client sent on connection n (0 first); "" for one that never came.
    std::string Received(std::size_t n = 0) const {
        std::lock_guard lock(mutex_);
        return n < received_.size() ? received_[n] : std::string();
    }
    int connections() const { return connections_.load(); }
    // The connections whose first line has arrived / that the client has ended.
    int firstLines() const { return firstLines_.load(); }
    int ended() const { return ended_.load(); }

  private:
    // Reads until done(text) holds or the client stops sending.
    template <typename Done>
    bool ReadUntil(int fd, std::size_t n, Done done) {
        char buffer[4096];
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (done(received_[n])) return true;
            }
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            std::lock_guard lock(mutex_);
            received_[n].append(buffer, static_cast<std::size_t>(got));
        }
    }

    void Serve() {
        for (std::size_t n = 0; n < sessions_.size(); ++n) {
            const int fd = listener_.Accept(20000);
            if (fd < 0) return;
            ++connections_;
            const HostSession& session = sessions_[n];
            const auto firstLine = [](const std::string& text) { return text.find("\r\n") != std::string::npos; };
            const auto finLine = [](const std::string& text) {
                const std::size_t fin = text.find("FIN,\"");
                return fin != std::string::npos && text.find("\r\n", fin) != std::string::npos;
            };
            const bool first = ReadUntil(fd, n, firstLine);
            if (first) ++firstLines_;
            if (first && !session.neverAnswer && Reply(fd, session.firstReply) && ReadUntil(fd, n, finLine)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(session.finReplyDelayMs));
                Reply(fd, session.finReply);
            }
            ReadUntil(fd, n, [](const std::string&) { return false; });  // to the client's end
            ::close(fd);
            ++ended_;
        }
    }

    // An empty reply ends the host's side of the connection instead.
    static bool Reply(int fd, const std::string& reply) {
        if (reply.empty()) {
            ::shutdown(fd, SHUT_WR);
            return false;
        }
        return ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size());
    }

    testsupport::LoopbackListener listener_;
    std::vector<HostSession> sessions_;
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::atomic<int> connections_{0};
    std::atomic<int> firstLines_{0};
    std::atomic<int> ended_{0};
    std::thread thread_;
};

}  // namespace commtest
