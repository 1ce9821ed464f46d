#include "comm/tcp_exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "reports/report_text.h"

namespace comm {

bool SendTcpIpText(platform::TcpClient& client, std::string_view text, core::Diagnostics& diagnostics,
                   const SessionErrors& errors) {
    if (const int error = client.Send(text); error != 0) {
        errors.Write(diagnostics, TcpErrorKind::kSession,
                     reports::Printf("Could not send TCPIP data, Code = %d ", error));
        return false;
    }
    diagnostics.WriteCommLog(core::kCommTcpIp, core::kCommSent, text);
    return true;
}

std::optional<std::string> ReceiveTcpIpReply(platform::TcpClient& client, std::size_t maxBytes,
                                             core::Diagnostics& diagnostics, const SessionErrors& errors) {
    platform::TcpReceived received = client.Receive(maxBytes);
    // A connection the watchdog shut down reads as closed; it is a failed receive all the same.
    if (received.error == 0 && received.bytes.empty() && client.WasShutDown()) received.error = ECANCELED;
    if (received.error != 0) {
        errors.Write(diagnostics, TcpErrorKind::kSession,
                     reports::Printf("Could not read TCPIP data, Code = %d ", received.error));
        return std::nullopt;
    }
    if (!received.bytes.empty()) diagnostics.WriteCommLog(core::kCommTcpIp, core::kCommReceived, received.bytes);
    return std::move(received.bytes);
}

std::optional<std::uint64_t> SendFileInPieces(platform::TcpClient& client, int fileDescriptor, FileLogging logging,
                                              core::Diagnostics& diagnostics, const SessionErrors& errors) {
    std::array<char, kFileBlockBytes> block;
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fileDescriptor, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        // A file that cannot be read to its end must not be announced as complete.
        if (got < 0) return std::nullopt;
        if (got == 0) return total;
        const std::string_view bytes(block.data(), static_cast<std::size_t>(got));
        if (logging == FileLogging::kEachBlock) diagnostics.WriteCommLog(core::kCommTcpIp, core::kCommSent, bytes);
        for (std::size_t at = 0; at < bytes.size(); at += kFilePieceBytes) {
            const std::string_view piece = bytes.substr(at, kFilePieceBytes);
            if (const int error = client.Send(piece); error != 0) {
                errors.Write(diagnostics, TcpErrorKind::kSession,
                             reports::Printf("Could not send TCPIP data, Code = %d ", error));
                return std::nullopt;
            }
            if (logging == FileLogging::kEachPiece) diagnostics.WriteCommLog(core::kCommTcpIp, core::kCommSent, piece);
        }
        total += static_cast<std::uint64_t>(got);
    }
}

int OpenFileToSend(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang the worker here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    // Checks the opened descriptor rather than the path, so the file checked is the one that gets
    // read. On success the caller owns the descriptor and must close it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace comm
