#pragma once

#include "comm/clock_step.h"
#include "core/logs/diagnostics.h"
#include "core/settings/settings.h"
#include "platform/clock.h"
#include "platform/tcp_client.h"

namespace comm {

// Results of a clock request.
enum ClockRequestResult : int {
    kClockSet = 0,
    kClockNoHostInformation = 1,  // the time server's name gave no address
    kClockNoSocket = 2,
    kClockNotBound = 3,
    kClockNoConnection = 4,
    kClockNotSet = 5,  // no usable reply, or the clock was not set from it
};

// What a clock request works with. Everything must outlive the request.
struct ClockRequestParts {
    core::Diagnostics& diagnostics;
    platform::Clock& clock;
    const core::Settings& settings;
    const core::MakerAccounts& accounts;  // the internet time server
    // Told of a reply not applied for its step, for the clerk (none: the maintenance log line only).
    ClockStepNotice* stepNotice = nullptr;
};

// The host software's clock: connects to the host setup's address and port, sends "TIME,"<reader
// identifier>"\r\n", takes one reply of at most 200 bytes as month/day/year hour:minute:second\r and sets the
// clock from it as UTC. Every failure writes its line to the maintenance log and leaves the clock as it was,
// except that a system clock that refuses to be set leaves the program's clock corrected (result 5 all the
// same: the system clock was not set). A reply more than a day away from a clock that has been set is not
// applied (result 5; the notice is told). A clock that keeps the program's time only (the machine's system
// clock is not the program's to set) takes the reply as set (result 0). The worker thread that owns the client calls
// it; the client is left connected for the caller to close, and a Shutdown() from the main thread ends a blocked call.
ClockRequestResult RequestHostTime(platform::TcpClient& client, const ClockRequestParts& parts);

// The internet time service: the same over the daytime protocol, to the server the accounts name, with no
// request sent.
ClockRequestResult RequestNistTime(platform::TcpClient& client, const ClockRequestParts& parts);

}  // namespace comm
