#include "comm/clock_requests.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "comm/time_replies.h"
#include "core/records/record_layout.h"
#include "reports/report_text.h"

namespace comm {

namespace {

using reports::Printf;

// How long a connect may wait for the peer to answer.
constexpr std::chrono::milliseconds kConnectTimeout{20 * 1000};
// Each reply is read with one receive of at most this many bytes.
constexpr std::size_t kReplyBytes = 200;
// The communication log keeps a daytime reply to this many characters.
constexpr std::size_t kLoggedDaytimeChars = 199;

// The texts of one kind of clock request.
struct ClockTexts {
    const char* noHostInformation;  // the server's name gave no address
    int noHostInformationResult;
    const char* noSocket;
    const char* notBound;
    const char* noConnection;
    const char* readFailed;  // with the error code
    const char* badData;     // with the form number and the text shown
    const char* systemTime;  // with the text shown
    int commDevice;
};

constexpr ClockTexts kHostTexts{
    "Report internet time error",  // the host is an address: a name that resolves to none is no connection
    kClockNoConnection,
    "Could not create Corvane time socket",
    "Could not bind Corvane time socket",
    "Report internet time error",
    "Could not read Corvane time data, Code = %d ",
    "Bad Corvane time data %d \"%s\"",
    "Bad Corvane time SystemTime error \"%s\"",
    core::kCommHostClock,
};

constexpr ClockTexts kNistTexts{
    "Could not get internet time host information",
    kClockNoHostInformation,
    "Could not create internet time socket",
    "Could not bind internet time socket",
    "Report internet time error",
    "Could not read internet time data, Code = %d ",
    "Bad internet time data %d \"%s\"",
    "Bad Internet time SystemTime error \"%s\"",
    core::kCommNistTime,
};

int Connect(platform::TcpClient& client, std::string_view host, int port, const ClockTexts& texts,
            core::Diagnostics& diagnostics) {
    const platform::TcpStatus status = client.Connect(host, port, kConnectTimeout);
    switch (status.failedStep) {
        case platform::TcpStep::kNone:
            return kClockSet;
        case platform::TcpStep::kResolve:
            diagnostics.WriteMaintLog(texts.noHostInformation);
            return texts.noHostInformationResult;
        case platform::TcpStep::kCreate:
            diagnostics.WriteMaintLog(texts.noSocket);
            return kClockNoSocket;
        case platform::TcpStep::kBind:
            diagnostics.WriteMaintLog(texts.notBound);
            return kClockNotBound;
        case platform::TcpStep::kConnect:
            break;
    }
    diagnostics.WriteMaintLog(texts.noConnection);
    return kClockNoConnection;
}

// The reply text as received: a zero byte ends it.
std::string TextOfReply(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// One receive, parsed; sets the clock. `parse` is the reply's form.
int ReceiveAndSetClock(platform::TcpClient& client, const ClockTexts& texts, TimeReply (*parse)(std::string_view),
                       std::size_t loggedChars, const ClockRequestParts& parts) {
    const platform::TcpReceived received = client.Receive(kReplyBytes);
    if (received.error != 0 || received.bytes.empty()) {
        // A connection shut down by the scheduler ends the receive like a peer that closed; the code tells
        // the two apart in the log.
        const int code = received.error != 0 ? received.error : client.WasShutDown() ? ECANCELED : 0;
        parts.diagnostics.WriteMaintLog(Printf(texts.readFailed, code));
        return kClockNotSet;
    }
    const TimeReply reply = parse(received.bytes);
    if (reply.badForm != 0) {
        parts.diagnostics.WriteMaintLog(Printf(texts.badData, reply.badForm, reply.shown.c_str()));
        return kClockNotSet;
    }
    const platform::ClockSetResult set = parts.clock.SetSystemTimeUtc(reply.utc);
    if (!set.systemClockSet()) {
        parts.diagnostics.WriteMaintLog(Printf(texts.systemTime, reply.shown.c_str()));
        if (set.outcome == platform::ClockSetOutcome::kOffsetKept) {
            parts.diagnostics.WriteMaintLog(Printf("System clock not set (%s); program clock corrected by %+lld s",
                                                   std::strerror(set.error),
                                                   static_cast<long long>(set.offsetMs / 1000)));
        }
        return kClockNotSet;
    }
    const platform::LocalTime& t = reply.utc;
    parts.diagnostics.WriteMaintLog(Printf("System clock set to %02d/%02d/%04d %02d:%02d:%02d UTC", t.month, t.day,
                                           t.year, t.hour, t.minute, t.second));
    parts.diagnostics.WriteCommLog(texts.commDevice, core::kCommReceived,
                                   TextOfReply(received.bytes).substr(0, loggedChars));
    return kClockSet;
}

}  // namespace

int RequestHostTime(platform::TcpClient& client, const ClockRequestParts& parts) {
    const core::HostSetupRecord host = parts.settings.GetHostSetupData();
    const std::string address(core::TextOf(host.serverIpAddress));
    if (const int connected = Connect(client, address, host.serverPort, kHostTexts, parts.diagnostics);
        connected != kClockSet) {
        return connected;
    }
    const core::SetupRecord setup = parts.settings.GetSetupRecord();
    const std::string request = Printf("TIME,\"%s\"\r\n", std::string(core::TextOf(setup.ReaderIdentifier)).c_str());
    if (const int error = client.Send(request); error != 0) {
        parts.diagnostics.WriteMaintLog(Printf("Could not send Corvane time request, Code = %d ", error));
        return kClockNotSet;
    }
    return ReceiveAndSetClock(client, kHostTexts, ParseHostTimeReply, kReplyBytes, parts);
}

int RequestNistTime(platform::TcpClient& client, const ClockRequestParts& parts) {
    const core::MakerAccounts& accounts = parts.accounts;
    if (const int connected =
            Connect(client, accounts.nistTimeHost, accounts.nistTimePort, kNistTexts, parts.diagnostics);
        connected != kClockSet) {
        return connected;
    }
    return ReceiveAndSetClock(client, kNistTexts, ParseDaytimeReply, kLoggedDaytimeChars, parts);
}

}  // namespace comm
