#include "app/tool/host_receiver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/tool/tool_args.h"

namespace tool {

namespace {

using platform::PeerText;
using platform::QuotedFields;
using platform::ReadMore;
using platform::SendAll;

// Bounds the bytes gathered while the request line still has no line end.
constexpr std::size_t kLongestLine = 1024;
// A report file is small; this bounds what one handheld can make the receiver hold.
constexpr std::size_t kLargestFile = 64u << 20;
// While 64 connections are open, the next one is answered NAK and closed.
constexpr int kMostConnections = 64;
// How long the receiver waits for more bytes after a FIN line whose count disagrees: the line may be part
// of the file itself.
constexpr int kQuietMs = 1000;
// A handheld that stops sending is let go after this long (its own watchdog gives up after a minute).
constexpr int kIdleSeconds = 120;

// Makes text from the network usable as part of a file name. Slashes and dots become "_", so the
// result cannot name another folder: "RDR 7/A" gives "RDR_7_A". Each part is cut to 40 characters,
// and an empty one becomes "unknown" so that the name keeps its three parts.
std::string SafeNamePart(const std::string& text) {
    std::string safe;
    for (const char c : text) {
        const bool keep =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        safe += keep ? c : '_';
    }
    if (safe.size() > 40) safe.resize(40);
    return safe.empty() ? std::string("unknown") : safe;
}

// The UTC time as the handheld reads it: month/day/year hour:minute:second and a carriage return.
std::string TimeReply() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d\r\n", utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::int64_t LocalSecondsNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // timegm reads the local wall-clock fields as if they were UTC. ReceivedFileName turns the
    // number back with gmtime_r and so gets the local time again: 09:05:03 here becomes 090503 in
    // the name.
    return static_cast<std::int64_t>(::timegm(&local));
}

// Writes the file under a temporary name, syncs it, and only then gives it the first free name, so that a
// program watching the folder never takes a half-written report; its path, or nothing when it could not be
// written. The temporary name is hidden and never one a report gets.
std::optional<std::filesystem::path> StoreNew(const std::filesystem::path& folder, const std::string& name,
                                              std::string_view bytes) {
    const std::filesystem::path temporary = folder / ("." + name + ".part");
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return std::nullopt;
    bool ok = true;
    for (std::string_view rest = bytes; ok && !rest.empty();) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        ok = written > 0;
        if (ok) rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    const std::string stem = name.substr(0, name.size() - 4);  // without ".txt"
    std::optional<std::filesystem::path> stored;
    for (int n = 1; n < 10000 && !stored; ++n) {
        const std::filesystem::path path = folder / (n == 1 ? name : stem + "-" + std::to_string(n) + ".txt");
        // A link never replaces a file that is there: the name is taken whole or not at all.
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            stored = path;
        } else if (errno != EEXIST) {
            break;
        }
    }
    ::unlink(temporary.c_str());
    if (stored) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            // The file itself is synced already; a folder that cannot be synced is left to the file system.
            (void)::fsync(dir);
            ::close(dir);
        }
    }
    return stored;
}

}  // namespace

// Expects seconds that stand for local wall-clock time, as LocalSecondsNow makes them; true UTC
// seconds would put the UTC time in the name.
std::string ReceivedFileName(const std::string& reader, const std::string& serial, std::int64_t arrivalLocalSeconds) {
    const std::time_t t = static_cast<std::time_t>(arrivalLocalSeconds);
    std::tm calendar{};
    ::gmtime_r(&t, &calendar);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", calendar.tm_year + 1900, calendar.tm_mon + 1,
                  calendar.tm_mday, calendar.tm_hour, calendar.tm_min, calendar.tm_sec);
    return SafeNamePart(reader) + "_" + SafeNamePart(serial) + "_" + stamp + ".txt";
}

HostReceiver::HostReceiver(std::filesystem::path folder, std::function<void(const app::JsonObject&)> report)
    : folder_(std::move(folder)), report_(std::move(report)) {}

HostReceiver::~HostReceiver() {
    Reap(Reaping::All);
    if (listenFd_ >= 0) ::close(listenFd_);
}

void HostReceiver::Report(const app::JsonObject& event) {
    platform::MutexLock lock(reportMutex_);
    if (report_) report_(event);
}

platform::Status HostReceiver::Listen(const std::string& addressAndPort) {
    using platform::Status;
    const std::size_t colon = addressAndPort.rfind(':');
    if (colon == std::string::npos || colon + 1 == addressAndPort.size()) {
        return Status::InvalidArgument("--listen needs ADDRESS:PORT");
    }
    std::string host = addressAndPort.substr(0, colon);
    const std::string port = addressAndPort.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    for (const char c : port) {
        if (c < '0' || c > '9') return Status::InvalidArgument("the port must be a number: \"" + port + "\"");
    }
    if (!ParseIntInRange(port, 0, 65535))
        return Status::InvalidArgument("the port must be 0 to 65535: \"" + port + "\"");

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (const int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list); rc != 0) {
        return Status::InvalidArgument("cannot use the address \"" + host + "\": " + ::gai_strerror(rc));
    }
    std::string error = "nothing to listen on";
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 64) != 0) {
            error = std::string("cannot listen on ") + addressAndPort + ": " + std::strerror(errno);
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
    if (listenFd_ < 0) return Status::IoError(error);
    Report(app::JsonObject().String("event", "listening").String("address", host).Number("port", port_));
    return Status::Ok();
}

void HostReceiver::Reap(Reaping which) {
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

void HostReceiver::Run(int stopFd) {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, 1000);
        Reap(Reaping::Finished);
        if (ready < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) break;
        if (ready <= 0 || (fds[0].revents & POLLIN) == 0) continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (connections_.size() >= kMostConnections) {
            SendAll(fd, "NAK\r\n");
            ::close(fd);
            continue;
        }
        const timeval idle{kIdleSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        Connection& c = *connection;
        connections_.push_back(std::move(connection));
        const std::string from = PeerText(peer);
        c.thread = std::thread([this, &c, from] {
            Serve(c, from);
            c.done.store(true);
        });
    }
    Reap(Reaping::All);
}

void HostReceiver::Serve(Connection& connection, const std::string& peer) {
    const int fd = connection.fd;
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
        SendAll(fd, TimeReply());
        Report(app::JsonObject().String("event", "time").String("from", peer).String("reader", reader));
        return;
    }
    if (!line.starts_with("PORTABLE,")) {
        SendAll(fd, "NAK\r\n");
        Report(app::JsonObject().String("event", "refused").String("from", peer).String("reason", "unknown request"));
        return;
    }
    const std::string serial = fields.size() > 1 ? fields[1] : std::string();
    if (!SendAll(fd, "ACK\r\n")) return;

    const auto refuse = [&](const char* reason) {
        SendAll(fd, "NAK\r\n");
        Report(app::JsonObject()
                   .String("event", "refused")
                   .String("from", peer)
                   .String("reader", reader)
                   .String("serial", serial)
                   .String("reason", reason));
    };
    for (;;) {
        if (const std::optional<FinLine> fin = FindFinLine(data)) {
            // A FIN whose count matches ends the transfer only when nothing follows it within the quiet
            // time: bytes after it mean it was part of the file.
            if (fin->matches && ReadMore(fd, data, kQuietMs)) continue;
            if (fin->matches) {
                const std::string_view bytes(data.data(), fin->fileBytes);
                std::optional<std::filesystem::path> path;
                {
                    platform::MutexLock lock(storeMutex_);
                    path = StoreNew(folder_, ReceivedFileName(reader, serial, LocalSecondsNow()), bytes);
                }
                if (!path) return refuse("the file could not be stored");
                SendAll(fd, "ACK\r\n");
                Report(app::JsonObject()
                           .String("event", "received")
                           .String("from", peer)
                           .String("reader", reader)
                           .String("serial", serial)
                           .String("file", path->string())
                           .Number("bytes", static_cast<std::int64_t>(bytes.size())));
                return;
            }
            // A count that disagrees: unless more bytes follow at once, the transfer is short.
            if (!ReadMore(fd, data, kQuietMs)) return refuse("the FIN count disagrees with the bytes received");
            continue;
        }
        if (data.size() > kLargestFile) return refuse("the file is too large");
        if (!ReadMore(fd, data)) return refuse("the transfer ended without FIN");
    }
}

}  // namespace tool
