#pragma once

#include <cstdint>

#include "comm/transfer_watchdog.h"
#include "platform/clock.h"
#include "platform/tcp_client.h"

namespace comm {

// The connection of a socket-based worker and the start time its watchdog watches. The worker connects,
// calls watchdog.Started() once connected and watchdog.Stopped() when the attempt is over, and closes the
// client; the scheduler calls CutOffIfStalled from the main thread. Must outlive the worker's thread.
struct TcpTransfer {
    explicit TcpTransfer(const platform::Clock& clock) : watchdog(clock) {}

    // Main thread: shuts the connection down (the worker's blocked call fails and the worker closes it)
    // when the transfer has run longer than the limit. True when it did.
    bool CutOffIfStalled(std::int64_t limitMs) {
        if (!watchdog.RunningLongerThan(limitMs)) return false;
        client.Shutdown();
        return true;
    }

    platform::TcpClient client;
    TransferWatchdog watchdog;
};

// How long a socket transfer may run before the scheduler cuts it off.
inline constexpr std::int64_t kTransferLimitMs = 60 * 1000;

}  // namespace comm
