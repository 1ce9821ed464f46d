#pragma once

#include "comm/send_result.h"
#include "comm/tcp_error_log.h"

#include <string_view>

#include "core/logs/diagnostics.h"
#include "platform/tcp_client.h"

namespace comm {

// The maintenance log texts of the three ways a connection attempt fails.
struct ConnectFailureTexts {
    const char* create;    // no socket (result 2)
    const char* bind;      // not bound (result 3)
    const char* connect;   // no connection (result 4)
    bool connectWithCode;  // the connect text is written as "%s - (%d)" with the error code
};

// The texts of the host link's transfers and of the network tag transmit.
inline constexpr ConnectFailureTexts kTcpIpConnectTexts{"Could not create TCPIP socket", "Could not bind TCP/IP socket",
                                                        "No connection", true};

// How long a connect may wait for the peer to answer.
inline constexpr int kConnectTimeoutMs = 20 * 1000;

// True when the address names a host: not empty, not "000.000.000.000" (which the setup dialogs store for
// "none"; as an address it would reach this very machine) and not any other all-zero form.
bool IsHostAddressSet(std::string_view address);

// Worker thread: connects the client to the address and port as the host link does. Returns kSendOk, or
// kSendNoSocket, kSendNotBound or kSendNoConnection after writing the failure's text to the maintenance
// log. An address that is not set, or a port outside 0-65535, is no connection (nothing is tried).
// With an error log, each kind of failure is logged once an hour per address.
SendResult ConnectToPeer(platform::TcpClient& client, std::string_view address, int port,
                         const ConnectFailureTexts& texts, core::Diagnostics& diagnostics,
                         TcpErrorLog* errors = nullptr);

}  // namespace comm
