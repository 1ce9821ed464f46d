#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/tcp_client.h"

namespace platform {

// Why a TLS start failed.
enum class TlsFailure {
    kNone,
    kCertificate,  // the server's certificate is not trusted or does not name the host
    kHandshake,    // the connection ended or the peer does not speak TLS
    kSetup,        // the library could not be prepared (a CA file that cannot be read)
};

struct TlsStartResult {
    TlsFailure failure = TlsFailure::kNone;
    std::string detail;  // the library's reason, for the log

    bool ok() const { return failure == TlsFailure::kNone; }
};

struct TlsOptions {
    // Trusted in addition to the system's trust store (a site's own certificate authority); empty: none.
    std::string extraCaFile;
};

// A TLS client session over a connected TcpClient (OpenSSL, TLS 1.2 or newer). The server's certificate
// must chain to the system trust store or the extra CA file, and must name the host that was connected
// to (its DNS name or, for an address, its IP address), else the start fails and nothing is sent over it.
//
// Everything travels through the TcpClient's own Send and Receive, so the client's Shutdown() from another
// thread ends a handshake, send or receive in progress just as it does for plain traffic, and no write
// raises SIGPIPE. Owned and used by the worker thread that owns the TcpClient; the TcpClient must outlive
// the session.
class TlsClient {
  public:
    explicit TlsClient(TcpClient& tcp);
    ~TlsClient();
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    // The handshake, with the checks above. host is the name or address the TCP connection was made to.
    [[nodiscard]] TlsStartResult Start(std::string_view host, const TlsOptions& options);

    // After a successful Start: like TcpClient::Send and TcpClient::Receive, over the encrypted session.
    // Receive gives empty bytes with error 0 when the peer closed the session.
    [[nodiscard]] int Send(std::string_view bytes);
    [[nodiscard]] TcpReceived Receive(std::size_t maxBytes);

    // The protocol and cipher of the session, e.g. "TLSv1.3 TLS_AES_256_GCM_SHA384"; empty before Start.
    std::string Description() const;

    // Sends the close notice when the session is up (best effort) and frees the session. The TCP
    // connection stays for the owner to close.
    void Close();

  private:
    struct State;
    TcpClient& tcp_;
    std::unique_ptr<State> state_;
};

}  // namespace platform
