#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/tcp_client.h"
#include "platform/tls_client.h"

namespace comm {

// The byte stream of one SMTP session: plain TCP at first, TLS once StartTls succeeded (STARTTLS or the
// implicit TLS of port 465). Owned by the e-mail worker; the TcpClient's Shutdown() from the watchdog ends
// a blocked call in either form.
class SmtpChannel {
  public:
    // tcp must be connected and must outlive the channel.
    explicit SmtpChannel(platform::TcpClient& tcp) : tcp_(tcp), tls_(tcp) {}

    // 0 or an errno.
    [[nodiscard]] int Send(std::string_view bytes);
    [[nodiscard]] platform::TcpReceived Receive(std::size_t maxBytes);

    // The TLS handshake with the certificate and host name checks; from then on everything is encrypted.
    [[nodiscard]] platform::TlsStartResult StartTls(std::string_view host, const platform::TlsOptions& options);
    bool Encrypted() const { return encrypted_; }
    std::string TlsDescription() const { return tls_.Description(); }

    // Ends the TLS session (if any) and closes the connection.
    void Close();

  private:
    platform::TcpClient& tcp_;
    platform::TlsClient tls_;
    bool encrypted_ = false;
};

}  // namespace comm
