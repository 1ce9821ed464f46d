#include "comm/network_tag_sender.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "comm/host_connect.h"
#include "comm/send_result.h"
#include "comm/tcp_exchange.h"
#include "core/queues/message_file.h"
#include "core/records/record_layout.h"
#include "reports/report_text.h"

namespace comm {

namespace {

constexpr std::size_t kReplyBytes = 100;
constexpr int kMostReplies = 10;

}  // namespace

NetworkTagSender::NetworkTagSender(core::Diagnostics& diagnostics, const platform::DataFolder& folder,
                                   const core::Settings& settings)
    : diagnostics_(diagnostics), folder_(folder), settings_(settings) {}

SendResult NetworkTagSender::SendNetworkTagMessage(const core::QueuedMessage& message, TcpTransfer& transfer) {
    if (message.message.messageType != core::kMessageNetworkTag) return kSendProtocolFailure;
    const core::NetworkTagSetup setup = settings_.GetNetworkTagSetup();
    platform::TcpClient& client = transfer.client;
    const SendResult connected =
        ConnectToPeer(client, core::TextOf(setup.ipAddress), setup.port, kTcpIpConnectTexts, diagnostics_);
    if (connected != kSendOk) return connected;
    transfer.watchdog.Started();
    const SendResult result = Send(message, client, setup);
    // The start goes back first, so the watchdog cannot cut off a next connection on the same client.
    transfer.watchdog.Stopped();
    client.Close();
    return result;
}

SendResult NetworkTagSender::Send(const core::QueuedMessage& message, platform::TcpClient& client,
                                  const core::NetworkTagSetup& setup) {
    const std::string_view name = core::TextOf(message.message.sourceFileName);
    const std::optional<std::string> path = core::MessageFilePath(folder_, name);
    const int fd = path ? OpenFileToSend(*path) : -1;
    if (fd < 0) {
        const std::string shown = path ? *path : folder_.PathOf(name);
        diagnostics_.WriteMaintLog(reports::Printf("Could not open TCP/IP file \"%s\".", shown.c_str()));
        return kSendFileMissing;
    }
    const std::optional<std::uint64_t> sent = SendFileInPieces(client, fd, FileLogging::kEachBlock, diagnostics_);
    ::close(fd);
    if (!sent) return kSendProtocolFailure;
    if (setup.requireAcknowledgement == 0) return kSendOk;

    const std::string acknowledgement = reports::Printf("ACK,%04d", static_cast<int>(message.message.trackIndex));
    for (int reply = 0; reply < kMostReplies; ++reply) {
        const std::optional<std::string> text = ReceiveTcpIpReply(client, kReplyBytes, diagnostics_);
        if (!text) return kSendNoAcknowledgement;
        if (text->starts_with(acknowledgement)) return kSendOk;
    }
    return kSendNoAcknowledgement;
}

}  // namespace comm
