#include "comm/clock_requests.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "comm/host_connect.h"
#include "comm/send_result.h"
#include "comm/time_replies.h"
#include "core/records/record_layout.h"
#include "reports/report_text.h"

namespace comm {

namespace {

using reports::Printf;

// Each reply is read with one receive of at most this many bytes.
constexpr std::size_t kReplyBytes = 200;
// The communication log keeps a daytime reply to this many characters.
constexpr std::size_t kLoggedDaytimeChars = 199;

// What a clock request writes when its reply is no use, and where the reply is logged when used.
struct ReplyTexts {
    const char* readFailed;  // with the error code
    const char* badData;     // with the form number and the text shown
    const char* systemTime;  // with the text shown
    int commDevice;
    const char* source;  // where the time comes from, for the clerk
};

constexpr ConnectFailureTexts kHostConnectTexts{
    "Could not create Corvane time socket", "Could not bind Corvane time socket", "Report internet time error", false};
constexpr ReplyTexts kHostTexts{
    "Could not read Corvane time data, Code = %d ",
    "Bad Corvane time data %d \"%s\"",
    "Bad Corvane time SystemTime error \"%s\"",
    core::kCommHostClock,
    "host software",
};
constexpr ReplyTexts kNistTexts{
    "Could not read internet time data, Code = %d ",
    "Bad internet time data %d \"%s\"",
    "Bad Internet time SystemTime error \"%s\"",
    core::kCommNistTime,
    "internet time service",
};

// The internet time server is a name: a name without an address is a failure of its own.
ClockRequestResult ConnectToTimeServer(platform::TcpClient& client, const core::MakerAccounts& accounts,
                                       core::Diagnostics& diagnostics) {
    const platform::TcpStatus status =
        client.Connect(accounts.nistTimeHost, accounts.nistTimePort, std::chrono::milliseconds(kConnectTimeoutMs));
    switch (status.failedStep) {
        case platform::TcpStep::kNone:
            return kClockSet;
        case platform::TcpStep::kResolve:
            diagnostics.WriteMaintLog("Could not get internet time host information");
            return kClockNoHostInformation;
        case platform::TcpStep::kCreate:
            diagnostics.WriteMaintLog("Could not create internet time socket");
            return kClockNoSocket;
        case platform::TcpStep::kBind:
            diagnostics.WriteMaintLog("Could not bind internet time socket");
            return kClockNotBound;
        case platform::TcpStep::kConnect:
            break;
    }
    diagnostics.WriteMaintLog("Report internet time error");
    return kClockNoConnection;
}

// The reply text as received: a zero byte ends it.
std::string TextOfReply(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// One receive, parsed; sets the clock. `parse` is the reply's form.
ClockRequestResult ReceiveAndSetClock(platform::TcpClient& client, const ReplyTexts& texts,
                                      TimeReply (*parse)(std::string_view), std::size_t loggedChars,
                                      const ClockRequestParts& parts) {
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
    if (platform::IsCalendarTime(reply.utc)) {
        if (const std::optional<RefusedClockStep> refused = CheckClockStep(parts.clock, reply.utc, texts.source)) {
            parts.diagnostics.WriteMaintLog(refused->logLine);
            if (parts.stepNotice) parts.stepNotice->Refused(refused->boxText);
            return kClockNotSet;
        }
    }
    const platform::ClockSetResult set = parts.clock.SetSystemTimeUtc(reply.utc);
    const bool programClockOnly = set.outcome == platform::ClockSetOutcome::kProgramClockSet;
    if (!set.systemClockSet() && !programClockOnly) {
        parts.diagnostics.WriteMaintLog(Printf(texts.systemTime, reply.shown.c_str()));
        if (set.outcome == platform::ClockSetOutcome::kOffsetKept) {
            parts.diagnostics.WriteMaintLog(Printf("System clock not set (%s); program clock corrected by %+lld s",
                                                   std::strerror(set.error),
                                                   static_cast<long long>(set.offsetMs / 1000)));
        }
        return kClockNotSet;
    }
    const platform::LocalTime& t = reply.utc;
    parts.diagnostics.WriteMaintLog(Printf("%s clock set to %02d/%02d/%04d %02d:%02d:%02d UTC",
                                           programClockOnly ? "Program" : "System", t.month, t.day, t.year, t.hour,
                                           t.minute, t.second));
    parts.diagnostics.WriteCommLog(texts.commDevice, core::kCommReceived,
                                   TextOfReply(received.bytes).substr(0, loggedChars));
    return kClockSet;
}

}  // namespace

ClockRequestResult RequestHostTime(platform::TcpClient& client, const ClockRequestParts& parts) {
    const core::HostSetupRecord host = parts.settings.GetHostSetupData();
    const std::string address(core::TextOf(host.serverIpAddress));
    // The connect results are those of the host link, with this request's texts.
    switch (ConnectToPeer(client, address, host.serverPort, kHostConnectTexts, parts.diagnostics)) {
        case kSendOk:
            break;
        case kSendNoSocket:
            return kClockNoSocket;
        case kSendNotBound:
            return kClockNotBound;
        default:
            return kClockNoConnection;
    }
    const core::SetupRecord setup = parts.settings.GetSetupRecord();
    const std::string request = Printf("TIME,\"%s\"\r\n", std::string(core::TextOf(setup.ReaderIdentifier)).c_str());
    if (const int error = client.Send(request); error != 0) {
        parts.diagnostics.WriteMaintLog(Printf("Could not send Corvane time request, Code = %d ", error));
        return kClockNotSet;
    }
    return ReceiveAndSetClock(client, kHostTexts, ParseHostTimeReply, kReplyBytes, parts);
}

ClockRequestResult RequestNistTime(platform::TcpClient& client, const ClockRequestParts& parts) {
    const core::MakerAccounts& accounts = parts.accounts;
    if (const ClockRequestResult connected = ConnectToTimeServer(client, accounts, parts.diagnostics);
        connected != kClockSet) {
        return connected;
    }
    return ReceiveAndSetClock(client, kNistTexts, ParseDaytimeReply, kLoggedDaytimeChars, parts);
}

}  // namespace comm
