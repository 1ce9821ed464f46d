#include "comm/host_connect.h"

#include <cerrno>
#include <chrono>
#include <string>

#include "comm/send_result.h"
#include "reports/report_text.h"

namespace comm {

bool IsHostAddressSet(std::string_view address) {
    if (address.empty()) return false;
    for (const char c : address) {
        if (c != '0' && c != '.') return true;
    }
    return false;
}

SendResult ConnectToPeer(platform::TcpClient& client, std::string_view address, int port,
                         const ConnectFailureTexts& texts, core::Diagnostics& diagnostics, TcpErrorLog* errors) {
    const SessionErrors failures{errors, address};
    platform::TcpStatus status{platform::TcpStep::kConnect, EDESTADDRREQ};
    if (IsHostAddressSet(address) && port >= 0 && port <= 65535) {
        status = client.Connect(address, port, std::chrono::milliseconds(kConnectTimeoutMs));
    }
    switch (status.failedStep) {
        case platform::TcpStep::kNone:
            return kSendOk;
        case platform::TcpStep::kCreate:
            failures.Write(diagnostics, TcpErrorKind::kConnect, texts.create);
            return kSendNoSocket;
        case platform::TcpStep::kBind:
            failures.Write(diagnostics, TcpErrorKind::kConnect, texts.bind);
            return kSendNotBound;
        case platform::TcpStep::kResolve:
        case platform::TcpStep::kConnect:
            break;
    }
    failures.Write(
        diagnostics, TcpErrorKind::kConnect,
        texts.connectWithCode ? reports::Printf("%s - (%d)", texts.connect, status.error) : std::string(texts.connect));
    return kSendNoConnection;
}

}  // namespace comm
