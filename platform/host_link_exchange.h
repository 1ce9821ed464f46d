#pragma once
// What both receivers of the handhelds' host link (aei-tool host-receiver, aei-office) need of the exchange
// and of their accepted sockets: writing and reading the blocking socket, the peer's address as text, the
// quoted fields of a protocol line and the final FIN line of a transfer.
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Sends every byte (without SIGPIPE); false when the connection ended or failed first.
bool SendAll(int fd, std::string_view bytes);

// Appends what arrives within the wait (-1: as long as the socket's own time-out); false at the end of the
// connection, on an error, or when nothing came in time.
bool ReadMore(int fd, std::string& buffer, int waitMs = -1);

// "address:port" ("[address]:port" for IPv6), numeric; "unknown" when it cannot be told.
std::string PeerText(const sockaddr_storage& address);

// The texts between double quotes of a protocol line, in order.
std::vector<std::string> QuotedFields(std::string_view line);

// Where the file of a transfer ends, given everything received after the PORTABLE line: the bytes before a
// final FIN,"nnnnn" line, and whether its count agrees with them. Nothing when the data ends otherwise.
struct FinLine {
    std::uint64_t fileBytes = 0;  // the bytes before the FIN line
    bool matches = false;
};
std::optional<FinLine> FindFinLine(const std::string& data);

}  // namespace platform
