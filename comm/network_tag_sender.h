#pragma once

#include "comm/scheduler_ports.h"
#include "comm/send_result.h"
#include "comm/tcp_transfer.h"
#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/settings/settings.h"
#include "platform/data_folder.h"

namespace comm {

// The network tag transmit: one TCP connection per forwarded tag message (type 24) to the network tag
// setup's address and port. The message file goes as it is, in blocks of 1000 bytes sent in pieces of at
// most 350; when the setup asks for acknowledgements, up to ten replies are read for "ACK,<number>".
//
// Runs on the TCP sender's worker thread and reads the settings through their locked getters. Everything
// referenced must outlive the object.
class NetworkTagSender final : public NetworkTagTransmit {
  public:
    NetworkTagSender(core::Diagnostics& diagnostics, const platform::DataFolder& folder,
                     const core::Settings& settings);

    // The watchdog is started once connected; it is stopped, and the client closed, before the call returns.
    // Result: kSendOk; kSendNoSocket, kSendNotBound, kSendNoConnection; kSendProtocolFailure (a send failed);
    // kSendNoAcknowledgement (no "ACK,<number>" among ten replies, or a receive failed); kSendFileMissing.
    SendResult SendNetworkTagMessage(const core::QueuedMessage& message, TcpTransfer& transfer) override;

  private:
    SendResult Send(const core::QueuedMessage& message, platform::TcpClient& client,
                    const core::NetworkTagSetup& setup);

    core::Diagnostics& diagnostics_;
    const platform::DataFolder& folder_;
    const core::Settings& settings_;
};

}  // namespace comm
