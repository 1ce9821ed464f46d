#include "comm/host_link.h"

#include <unistd.h>

#include "comm/host_connect.h"
#include "comm/send_result.h"
#include "comm/tcp_exchange.h"
#include "core/queues/message_file.h"
#include "core/records/record_layout.h"
#include "reports/report_text.h"

namespace comm {

namespace {

constexpr std::size_t kReplyBytes = 100;

// A failed receive (no value) counts as no acknowledgement. Only the start is compared, so "ACK"
// followed by a line end or more text is accepted.
bool IsAck(const std::optional<std::string>& reply) { return reply && reply->starts_with("ACK"); }

// Closes the file whichever way the transfer ends.
class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time, by when the number may belong to
    // another file.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

// Each search starts just after the previous hit, so the order matters: "1/2/3 4:5:6" has slashes
// at 1 and 3 and colons at 7 and 9 and passes, while "4:5:6 1/2/3" fails because no colon follows
// the second slash. The digits themselves are not examined.
bool IsLinkTestReply(std::string_view reply) {
    const std::size_t slash = reply.find('/');
    if (slash == std::string_view::npos) return false;
    const std::size_t slash2 = reply.find('/', slash + 1);
    if (slash2 == std::string_view::npos) return false;
    const std::size_t colon = reply.find(':', slash2 + 1);
    if (colon == std::string_view::npos) return false;
    return reply.find(':', colon + 1) != std::string_view::npos;
}

HostLink::HostLink(core::Diagnostics& diagnostics, const platform::DataFolder& folder, const core::Settings& settings)
    : diagnostics_(diagnostics), folder_(folder), settings_(settings), errors_(diagnostics) {}

SendResult HostLink::SendHostMessage(const core::QueuedMessage& message, TcpTransfer& transfer) {
    const int type = message.message.messageType;
    if (type != core::kMessageHostFile && type != core::kMessageHostTest) return kSendProtocolFailure;
    const core::HostSetupRecord host = settings_.GetHostSetupData();
    const core::SetupRecord setup = settings_.GetSetupRecord();

    platform::TcpClient& client = transfer.client;
    const SendResult connected = ConnectToPeer(client, core::TextOf(host.serverIpAddress), host.serverPort,
                                               kTcpIpConnectTexts, diagnostics_, &errors_);
    if (connected != kSendOk) return connected;
    const std::string server(core::TextOf(host.serverIpAddress));
    const SessionErrors failures{&errors_, server};
    transfer.watchdog.Started();
    const SendResult result = type == core::kMessageHostFile ? SendFile(message, client, setup, failures)
                                                             : SendLinkTest(client, setup, failures);
    if (result == kSendOk) errors_.Succeeded(server);
    // The start goes back first, so the watchdog cannot cut off a next connection on the same client.
    transfer.watchdog.Stopped();
    client.Close();
    return result;
}

SendResult HostLink::SendFile(const core::QueuedMessage& message, platform::TcpClient& client,
                              const core::SetupRecord& setup, const SessionErrors& failures) {
    const std::string_view name = core::TextOf(message.message.fileToSend);
    const std::optional<std::string> path = core::MessageFilePath(folder_, name);
    const OpenFile file(path ? OpenFileToSend(*path) : -1);
    if (file.fd() < 0) {
        const std::string shown = path ? *path : folder_.PathOf(name);
        diagnostics_.WriteMaintLog(reports::Printf("Could not open TCP/IP file \"%s\".", shown.c_str()));
        return kSendFileMissing;
    }

    const std::string reader(core::TextOf(setup.ReaderIdentifier));
    const std::string serial(core::TextOf(setup.UnitSerialNumber));
    const std::string portable = reports::Printf("PORTABLE,\"%s\",\"%s\"\r\n", reader.c_str(), serial.c_str());
    if (!SendTcpIpText(client, portable, diagnostics_, failures)) return kSendProtocolFailure;
    if (!IsAck(ReceiveTcpIpReply(client, kReplyBytes, diagnostics_, failures))) return kSendProtocolFailure;

    const std::optional<std::uint64_t> total =
        SendFileInPieces(client, file.fd(), FileLogging::kEachPiece, diagnostics_, failures);
    if (!total) return kSendProtocolFailure;

    const std::string fin = reports::Printf("FIN,\"%05llu\"\r\n", static_cast<unsigned long long>(*total));
    if (!SendTcpIpText(client, fin, diagnostics_, failures)) return kSendProtocolFailure;
    if (!IsAck(ReceiveTcpIpReply(client, kReplyBytes, diagnostics_, failures))) return kSendProtocolFailure;
    return kSendOk;
}

SendResult HostLink::SendLinkTest(platform::TcpClient& client, const core::SetupRecord& setup,
                                  const SessionErrors& failures) {
    const std::string reader(core::TextOf(setup.ReaderIdentifier));
    const std::string time = reports::Printf("TIME,\"%s\"\r\n", reader.c_str());
    if (!SendTcpIpText(client, time, diagnostics_, failures)) return kSendProtocolFailure;
    const std::optional<std::string> reply = ReceiveTcpIpReply(client, kReplyBytes, diagnostics_, failures);
    return reply && IsLinkTestReply(*reply) ? kSendOk : kSendProtocolFailure;
}

void HostLink::RecordNetworkIdentity(const platform::HostIdentitySource& source, core::Settings& settings) {
    const platform::HostIdentity identity = source.LookUp();
    if (!identity.nameFound) {
        diagnostics_.WriteMaintLog("Could not get host name");
        return;
    }
    if (!identity.addressFound) {
        diagnostics_.WriteMaintLog("Could not get host information");
        return;
    }
    // The record is read first and written back whole, so its other fields keep their values. A
    // failed look-up has returned above and leaves the stored record as it was.
    core::DeviceNetworkIdentity record = settings.GetDeviceNetworkIdentity();
    core::SetText(record.ipAddress, identity.address.c_str());
    core::SetText(record.hostName, identity.name.c_str());
    settings.UpdateDeviceNetworkIdentity(record);
    diagnostics_.WriteMaintLog(reports::Printf("TCP/IP Initialized Name = \"%s\" IP = \"%s\"", identity.name.c_str(),
                                               identity.address.c_str()));
}

}  // namespace comm
