#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace platform {
namespace {

// Dotted IPv4 text read as four decimal groups. The C library reads a group with a leading zero as octal
// ("010" is eight), which would send a zero-padded setup address to the wrong host.
std::optional<in_addr> ParseDottedDecimal(std::string_view text) {
    std::uint32_t value = 0;
    int groups = 0;
    std::size_t i = 0;
    while (groups < 4) {
        int digits = 0;
        unsigned group = 0;
        // At most three digits are taken, so a fourth one fails the dot test below: "1234" reads
        // 123 and then meets the 4.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
            group = group * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || group > 255) return std::nullopt;
        value = (value << 8) | group;
        ++groups;
        if (groups < 4) {
            if (i >= text.size() || text[i] != '.') return std::nullopt;
            ++i;
        }
    }
    if (i != text.size()) return std::nullopt;
    in_addr address{};
    address.s_addr = htonl(value);
    return address;
}

void CloseQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

// If no eventfd can be had, wakeFd_ is -1 and the client still works: WaitConnected then notices a
// shutdown at the end of its current 100 ms slice.
TcpClient::TcpClient() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TcpClient::~TcpClient() {
    Close();
    CloseQuietly(wakeFd_);
}

TcpStatus TcpClient::Connect(std::string_view host, int port, std::chrono::milliseconds timeout) {
    CloseDescriptor();
    // Taken before the lookup and shared by the addresses tried: with 5 s, a lookup of 1 s and a
    // first address failing after 3 s leave 1 s for the second.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (port < 0 || port > 65535) return {TcpStep::kConnect, EINVAL};

    if (const auto dotted = ParseDottedDecimal(host)) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(static_cast<std::uint16_t>(port));
        in.sin_addr = *dotted;
        return ConnectOne(AF_INET, &in, sizeof in, deadline);
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string name(host);
    const std::string service = std::to_string(port);
    const int resolved = name.empty() ? EAI_NONAME : ::getaddrinfo(name.c_str(), service.c_str(), &hints, &list);
    if (resolved != 0 || list == nullptr) return {TcpStep::kResolve, resolved != 0 ? resolved : EAI_NONAME};

    TcpStatus status{TcpStep::kConnect, ECONNREFUSED};
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        status = ConnectOne(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
        // A refused or unreachable address leads on to the next one, while a shutdown or a timeout
        // ends the loop. The caller gets the status of the last address tried.
        if (status.ok() || status.error == ECANCELED || status.error == ETIMEDOUT) break;
    }
    ::freeaddrinfo(list);
    return status;
}

TcpStatus TcpClient::ConnectOne(int family, const void* address, unsigned length,
                                std::chrono::steady_clock::time_point deadline) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return {TcpStep::kCreate, errno};
    {
        platform::MutexLock lock(mutex_);
        if (shutDown_) {
            ::close(fd);
            return {TcpStep::kConnect, ECANCELED};
        }
        fd_ = fd;
    }

    sockaddr_storage local{};
    socklen_t localLength = 0;
    if (family == AF_INET6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(local);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_any;
        localLength = sizeof in6;
    } else {
        auto& in = reinterpret_cast<sockaddr_in&>(local);
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_ANY);
        localLength = sizeof in;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), localLength) != 0) {
        const int error = errno;
        CloseDescriptor();
        return {TcpStep::kBind, error};
    }

    int error = 0;
    if (::connect(fd, static_cast<const sockaddr*>(address), length) != 0) {
        error = errno == EINPROGRESS ? WaitConnected(fd, deadline) : errno;
    }
    if (error == 0) {
        // Back to blocking: the worker's sends and receives wait until done or shut down.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    }
    if (error == 0 && WasShutDown()) error = ECANCELED;
    if (error != 0) {
        CloseDescriptor();
        return {TcpStep::kConnect, error};
    }
    return {};
}

int TcpClient::WaitConnected(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ETIMEDOUT;
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
        // Waits in slices of at most 100 ms, so 250 ms left become 100, 100 and 50, and the flag
        // is read again after each slice.
        const int ready = ::poll(fds, wakeFd_ >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (WasShutDown()) return ECANCELED;
        if (ready == 0 || (fds[0].revents == 0)) continue;
        int error = 0;
        socklen_t length = sizeof error;
        // A failed connect also ends the poll, so readiness proves nothing; SO_ERROR holds the
        // outcome, 0 meaning connected.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
        return error;
    }
}

int TcpClient::Send(std::string_view bytes) {
    if (fd_ < 0) return ENOTCONN;
    while (!bytes.empty()) {
        if (WasShutDown()) return EPIPE;
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return 0;
}

TcpReceived TcpClient::Receive(std::size_t maxBytes) {
    TcpReceived result;
    if (fd_ < 0) {
        result.error = ENOTCONN;
        return result;
    }
    // Reported like a close by the peer: no bytes and error 0.
    if (WasShutDown()) return result;
    result.bytes.resize(maxBytes);
    for (;;) {
        const ssize_t got = ::recv(fd_, result.bytes.data(), maxBytes, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.error = errno;
            // Drops the zero filler from the resize, which would otherwise pass for received data.
            result.bytes.clear();
        } else {
            result.bytes.resize(static_cast<std::size_t>(got));
        }
        return result;
    }
}

void TcpClient::CloseDescriptor() {
    platform::MutexLock lock(mutex_);
    CloseQuietly(fd_);
    fd_ = -1;
}

void TcpClient::Close() {
    platform::MutexLock lock(mutex_);
    CloseQuietly(fd_);
    fd_ = -1;
    shutDown_ = false;
    if (wakeFd_ >= 0) {
        std::uint64_t drained = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &drained, sizeof drained);
    }
}

int TcpClient::Descriptor() const { return fd_; }

void TcpClient::Shutdown() {
    platform::MutexLock lock(mutex_);
    shutDown_ = true;
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

bool TcpClient::WasShutDown() const {
    platform::MutexLock lock(mutex_);
    return shutDown_;
}

}  // namespace platform
