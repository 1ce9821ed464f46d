#pragma once

#include "comm/tcp_error_log.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "platform/tcp_client.h"

// The steps the TCP senders (host link, network tag transmit) share, with their log lines: what is sent and
// received goes to the communication log on the "TCP/IP" channel, failures to the maintenance log. All of
// them are for the worker thread that owns the client.
namespace comm {

// Sends the text in one piece; logged as sent. False after "Could not send TCPIP data, Code = %d ".
bool SendTcpIpText(platform::TcpClient& client, std::string_view text, core::Diagnostics& diagnostics,
                   const SessionErrors& errors = {});

// One receive of at most maxBytes, used as one reply; a reply with bytes is logged as received. Empty when
// the peer closed without a word. Nothing after "Could not read TCPIP data, Code = %d ", which is also what
// a connection shut down by the watchdog gives.
std::optional<std::string> ReceiveTcpIpReply(platform::TcpClient& client, std::size_t maxBytes,
                                             core::Diagnostics& diagnostics, const SessionErrors& errors = {});

// What of a file transfer goes to the communication log: each piece as sent, or each block as read.
enum class FileLogging { kEachPiece, kEachBlock };

inline constexpr std::size_t kFileBlockBytes = 1000;
inline constexpr std::size_t kFilePieceBytes = 350;

// Reads the open file in blocks of 1000 bytes until a read gives none, and sends each block in pieces of at
// most 350 bytes, the bytes as they are. The total number of file bytes sent, or nothing when a send (logged)
// or a read of the file failed.
std::optional<std::uint64_t> SendFileInPieces(platform::TcpClient& client, int fileDescriptor, FileLogging logging,
                                              core::Diagnostics& diagnostics, const SessionErrors& errors = {});

// Opens a file to send: a regular file only, without blocking on anything else. -1 when it cannot be opened.
int OpenFileToSend(const std::string& path);

}  // namespace comm
