#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>

namespace testsupport {

// A listening TCP socket on a loopback address (127.0.0.1 unless told) with an ephemeral port, for tests
// that play the peer by hand. With highestPort, a free port from 1024 to it instead, for a peer that a setup
// field reaches only there (the host link takes ports up to 5000): the ports are tried from a random one on,
// so tests running at once rarely meet.
class LoopbackListener {
  public:
    explicit LoopbackListener(int backlog = 8, const char* address4 = "127.0.0.1", int highestPort = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, address4, &address.sin_addr);
        if (highestPort > kLowestPort) {
            const int span = highestPort - kLowestPort + 1;
            const int start = static_cast<int>(std::random_device{}() % static_cast<unsigned>(span));
            for (int i = 0; i < span; ++i) {
                address.sin_port = htons(static_cast<std::uint16_t>(kLowestPort + (start + i) % span));
                if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
            }
        } else {
            ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        ::listen(fd_, backlog);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() { ::close(fd_); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; }
    int fd() const { return fd_; }

    // The next connection, or -1 when none arrives within the wait.
    int Accept(int waitMs = 5000) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1) return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

  private:
    static constexpr int kLowestPort = 1024;
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port that refuses every connection: a socket bound to it that never listens. The port stays
// held for the object's life, so no other program takes it meanwhile (a listener's port closed again may be
// handed to the next program that asks for one, which then answers).
class RefusingLoopbackPort {
  public:
    RefusingLoopbackPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~RefusingLoopbackPort() { ::close(fd_); }
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Reads up to n bytes from a connected descriptor (fewer when the peer closes or nothing comes in time).
inline std::string ReadExactly(int fd, std::size_t n, int waitMs = 5000) {
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1) break;
        const std::size_t want = std::min(sizeof buffer, n - bytes.size());
        const ssize_t got = ::recv(fd, buffer, want, 0);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace testsupport
