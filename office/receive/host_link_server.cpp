#include "office/receive/host_link_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace office {

namespace {

using platform::PeerText;
using platform::QuotedFields;
using platform::ReadMore;
using platform::SendAll;

constexpr std::size_t kLongestLine = 1024;

std::string Stamp(std::int64_t seconds) {
    const platform::LocalTime t = platform::LocalTimeFromSeconds(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

}  // namespace

std::string HostTimeReply(const platform::Clock& clock) {
    const std::int64_t local = platform::SecondsSince1970(clock.NowLocal());
    const int bias = clock.TimeZoneBiasMinutes() + (clock.IsDaylightTime() ? clock.DaylightBiasMinutes() : 0);
    const platform::LocalTime utc = platform::LocalTimeFromSeconds(local + std::int64_t{bias} * 60);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d\r\n", utc.month, utc.day, utc.year, utc.hour,
                  utc.minute, utc.second);
    return text;
}

HostLinkServer::HostLinkServer(const platform::Clock& clock, Sink sink, Log log, Options options)
    : clock_(clock), sink_(std::move(sink)), log_(std::move(log)), options_(options) {}

HostLinkServer::~HostLinkServer() {
    Stop();
    if (listenFd_ >= 0) ::close(listenFd_);
}

void HostLinkServer::Say(const std::string& line) {
    platform::MutexLock lock(logMutex_);
    if (log_) log_(line);
}

platform::Status HostLinkServer::Listen(const std::string& addressAndPort) {
    const std::size_t colon = addressAndPort.rfind(':');
    if (colon == std::string::npos || colon + 1 == addressAndPort.size())
        return platform::Status::InvalidArgument("the host link needs ADDRESS:PORT");
    std::string host = addressAndPort.substr(0, colon);
    const std::string port = addressAndPort.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) > 65535) {
        return platform::Status::InvalidArgument("the port must be a number from 0 to 65535: \"" + port + "\"");
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV | AI_NUMERICHOST;
    addrinfo* list = nullptr;
    if (const int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list); rc != 0) {
        return platform::Status::InvalidArgument("cannot use the address \"" + host + "\": " + ::gai_strerror(rc));
    }
    std::string error = "nothing to listen on";
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 64) != 0) {
            error = "cannot listen on " + addressAndPort + ": " + std::strerror(errno);
            ::close(fd);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                  : reinterpret_cast<sockaddr_in&>(bound).sin_port);
        listenFd_ = fd;
        break;
    }
    ::freeaddrinfo(list);
    if (listenFd_ < 0) return platform::Status::IoError(error);
    return platform::Status::Ok();
}

void HostLinkServer::Reap(Reaping which) {
    const bool all = which == Reaping::All;
    for (auto it = connections_.begin(); it != connections_.end();) {
        Connection& c = **it;
        if (all && !c.done.load()) ::shutdown(c.fd, SHUT_RDWR);
        if (all || c.done.load()) {
            c.thread.join();
            ::close(c.fd);
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void HostLinkServer::Stop() { Reap(Reaping::All); }

void HostLinkServer::AcceptOne() {
    Reap(Reaping::Finished);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (static_cast<int>(connections_.size()) >= options_.mostConnections) {
        SendAll(fd, "NAK\r\n");
        ::close(fd);
        return;
    }
    const timeval idle{options_.idleSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection& c = *connection;
    connections_.push_back(std::move(connection));
    const std::string from = PeerText(peer);
    c.thread = std::thread([this, &c, from] {
        Serve(c.fd, from);
        // The handheld sees the end at once; the descriptor is closed when the thread is joined.
        ::shutdown(c.fd, SHUT_RDWR);
        c.done.store(true);
    });
}

void HostLinkServer::Serve(int fd, const std::string& peer) {
    std::string buffer;
    std::size_t lineEnd;
    while ((lineEnd = buffer.find("\r\n")) == std::string::npos) {
        if (buffer.size() > kLongestLine || !ReadMore(fd, buffer)) return;
    }
    const std::string line = buffer.substr(0, lineEnd);
    std::string data = buffer.substr(lineEnd + 2);
    const std::vector<std::string> fields = QuotedFields(line);
    const std::string reader = fields.empty() ? std::string() : fields[0];
    if (line.starts_with("TIME,")) {
        SendAll(fd, HostTimeReply(clock_));
        return;
    }
    if (!line.starts_with("PORTABLE,")) {
        SendAll(fd, "NAK\r\n");
        Say("host link from " + peer + " refused: an unknown request");
        return;
    }
    const std::string serial = fields.size() > 1 ? fields[1] : std::string();
    if (!SendAll(fd, "ACK\r\n")) return;
    const auto refuse = [&](const std::string& reason) {
        SendAll(fd, "NAK\r\n");
        Say("host link from " + peer + " (reader \"" + reader + "\") refused: " + reason);
    };
    for (;;) {
        if (const std::optional<FinLine> fin = FindFinLine(data)) {
            if (fin->fileBytes > options_.largestFile) return refuse("the file is too large");
            if (fin->matches) {
                const std::int64_t now = platform::SecondsSince1970(clock_.NowLocal());
                IncomingReport report{
                    "host link", reader,
                    serial,      (reader.empty() ? "unknown" : reader) + "_" + serial + "_" + Stamp(now) + ".txt",
                    now,         data.substr(0, fin->fileBytes)};
                const ReceiveOutcome outcome = sink_(report);
                if (!outcome.status.ok())
                    return refuse("the report could not be stored: " + std::string(outcome.status.message()));
                SendAll(fd, "ACK\r\n");
                return;
            }
            // A count that disagrees: unless more bytes follow at once, the transfer is short.
            if (!ReadMore(fd, data, options_.quietMs)) return refuse("the FIN count disagrees with the bytes received");
            continue;
        }
        if (data.size() > options_.largestFile) return refuse("the file is too large");
        if (!ReadMore(fd, data)) return refuse("the transfer ended without FIN");
    }
}

}  // namespace office
