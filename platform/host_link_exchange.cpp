#include "platform/host_link_exchange.h"

#include <netdb.h>
#include <poll.h>

#include <cerrno>

namespace platform {

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool ReadMore(int fd, std::string& buffer, int waitMs) {
    if (waitMs >= 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1) return false;
    }
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
}

std::string PeerText(const sockaddr_storage& address) {
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return "unknown";
    }
    return address.ss_family == AF_INET6 ? "[" + std::string(host) + "]:" + service : std::string(host) + ":" + service;
}

std::vector<std::string> QuotedFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while ((at = line.find('"', at)) != std::string_view::npos) {
        const std::size_t end = line.find('"', at + 1);
        if (end == std::string_view::npos) break;
        fields.emplace_back(line.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return fields;
}

std::optional<FinLine> FindFinLine(const std::string& data) {
    if (!data.ends_with("\"\r\n")) return std::nullopt;
    const std::size_t fin = data.rfind("FIN,\"");
    if (fin == std::string::npos) return std::nullopt;
    const std::size_t digitsStart = fin + 5;
    const std::size_t digitsEnd = data.size() - 3;
    if (digitsEnd <= digitsStart || digitsEnd - digitsStart > 18) return std::nullopt;
    std::uint64_t count = 0;
    for (std::size_t i = digitsStart; i < digitsEnd; ++i) {
        if (data[i] < '0' || data[i] > '9') return std::nullopt;
        count = count * 10 + static_cast<std::uint64_t>(data[i] - '0');
    }
    return FinLine{fin, count == fin};
}

}  // namespace platform
