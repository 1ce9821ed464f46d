#include "comm/tcp_sender.h"

#include "comm/send_result.h"

namespace comm {

TcpSender::TcpSender(core::OutputQueue& queue, ConnectionManager& connections, HostLink& hostLink,
                     const platform::Clock& clock, core::Diagnostics& diagnostics)
    : queue_(queue),
      connections_(connections),
      hostLink_(hostLink),
      transfer_(clock),
      worker_("TCP/IP", &diagnostics) {}

// Must come before the members are destroyed: worker_ joins its thread, which could otherwise sit
// in a blocked call.
TcpSender::~TcpSender() { Shutdown(); }

void TcpSender::Shutdown() {
    // The flag first: a worker between two messages sees it before it could connect again.
    stopping_.store(true);
    transfer_.client.Shutdown();
}

bool TcpSender::HasQueuedWork() const {
    return queue_.CountMessages(core::kMessageHostFile) > 0 || queue_.CountMessages(core::kMessageHostTest) > 0 ||
           (network_ != nullptr && queue_.CountMessages(core::kMessageNetworkTag) > 0);
}

void TcpSender::StartEverySecond() {
    if (worker_.Busy()) {
        transfer_.CutOffIfStalled(kTransferLimitMs);
        return;
    }
    if (stopping_.load()) return;
    void (TcpSender::*body)() = nullptr;
    if (queue_.CountDueMessages(core::kMessageHostFile) > 0 || queue_.CountDueMessages(core::kMessageHostTest) > 0) {
        body = &TcpSender::RunHostLinkBody;
    } else if (network_ != nullptr && queue_.CountDueMessages(core::kMessageNetworkTag) > 0) {
        body = &TcpSender::RunNetworkTagBody;
    } else {
        connections_.ReleaseConnection(kHolderHostLink);
        return;
    }
    if (connections_.RequestConnection(kHolderHostLink, false) != kConnectionAvailable) return;
    transfer_.watchdog.Stopped();
    worker_.Start([this, body] { (this->*body)(); });
}

template <typename Send>
void TcpSender::SendEach(int messageType, Send send) {
    for (std::optional<core::QueuedMessage> message = queue_.FindNextQueuedMessage(messageType, nullptr);
         message && !stopping_.load(); message = queue_.FindNextQueuedMessage(messageType, &*message)) {
        const SendResult result = send(*message);
        transfer_.watchdog.Stopped();
        transfer_.client.Close();
        if (result == kSendOk && messageType == core::kMessageHostFile) {
            if (HostSentListener* listener = hostSent_.load(std::memory_order_acquire)) {
                listener->HostMessageSent(message->ticket);
            }
        }
        if (IsFinalSendResult(result)) {
            // NotFound only when the queue was cleared meanwhile: nothing is left to finish.
            (void)queue_.FinishOutMessage(message->ticket,
                                          result == kSendOk ? core::MessageEnd::Sent : core::MessageEnd::GivenUp);
        } else if (!stopping_.load()) {
            queue_.NoteFailedAttempt(message->ticket, SendResultWaitText(result));
        }
    }
}

void TcpSender::RunHostLinkBody() {
    const auto host = [this](const core::QueuedMessage& m) { return hostLink_.SendHostMessage(m, transfer_); };
    SendEach(core::kMessageHostFile, host);
    SendEach(core::kMessageHostTest, host);
}

void TcpSender::RunNetworkTagBody() {
    NetworkTagTransmit* network = network_;
    SendEach(core::kMessageNetworkTag,
             [this, network](const core::QueuedMessage& m) { return network->SendNetworkTagMessage(m, transfer_); });
    SendEach(core::kMessageHostTest,
             [this](const core::QueuedMessage& m) { return hostLink_.SendHostMessage(m, transfer_); });
}

}  // namespace comm
