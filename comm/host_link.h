#pragma once

#include "comm/send_result.h"
#include "comm/tcp_error_log.h"
#include "comm/tcp_transfer.h"
#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/settings/settings.h"
#include "platform/data_folder.h"
#include "platform/host_identity.h"

namespace comm {

// The link to the yard's host software: one TCP connection per message, the handheld always the client.
// A report file goes as a "PORTABLE" line, the file's bytes and a "FIN" line with their count, each answered
// "ACK"; a link test sends a "TIME" line and wants a date and time back.
//
// SendHostMessage runs on the TCP sender's worker thread; it reads the settings through their locked
// getters. Everything referenced must outlive the object.
class HostLink {
  public:
    HostLink(core::Diagnostics& diagnostics, const platform::DataFolder& folder, const core::Settings& settings);

    // One transfer of a host file (type 6) or link test (type 8) message on the transfer's client, to the
    // host setup's address and port. The watchdog is started once connected and stopped, and the client
    // closed, before it returns. Result: kSendOk; kSendNoSocket, kSendNotBound, kSendNoConnection;
    // kSendProtocolFailure (a send or receive failed, no "ACK", an unusable test reply, another message
    // type); kSendFileMissing (the file to send cannot be opened).
    SendResult SendHostMessage(const core::QueuedMessage& message, TcpTransfer& transfer);

    // The first tick: stores the device's own host name and address in the network identity record
    // (saved) and writes "TCP/IP Initialized Name = ..." to the maintenance log, or the look-up that failed.
    void RecordNetworkIdentity(const platform::HostIdentitySource& source, core::Settings& settings);

  private:
    SendResult SendFile(const core::QueuedMessage& message, platform::TcpClient& client, const core::SetupRecord& setup,
                        const SessionErrors& failures);
    SendResult SendLinkTest(platform::TcpClient& client, const core::SetupRecord& setup, const SessionErrors& failures);

    core::Diagnostics& diagnostics_;
    const platform::DataFolder& folder_;
    const core::Settings& settings_;
    // Connection and session errors reach the maintenance log once an hour per host (the TCP sender's worker).
    TcpErrorLog errors_;
};

// True when a link test reply holds a date and a time: a "/", a second "/" after it, then a ":" and a
// second ":" after that.
bool IsLinkTestReply(std::string_view reply);

}  // namespace comm
