#include "comm/email/smtp_channel.h"

namespace comm {

int SmtpChannel::Send(std::string_view bytes) { return encrypted_ ? tls_.Send(bytes) : tcp_.Send(bytes); }

platform::TcpReceived SmtpChannel::Receive(std::size_t maxBytes) {
    return encrypted_ ? tls_.Receive(maxBytes) : tcp_.Receive(maxBytes);
}

platform::TlsStartResult SmtpChannel::StartTls(std::string_view host, const platform::TlsOptions& options) {
    platform::TlsStartResult result = tls_.Start(host, options);
    encrypted_ = result.ok();
    return result;
}

void SmtpChannel::Close() {
    tls_.Close();
    encrypted_ = false;
    tcp_.Close();
}

}  // namespace comm
