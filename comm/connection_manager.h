#pragma once

#include <array>
#include <cstdint>

namespace comm {

// What RequestConnection answers; the network is taken as always available.
enum ConnectionState : int { kConnectionAvailable = 5 };

// The holder numbers of the senders that need the network.
inline constexpr std::int32_t kHolderHostLink = 2;  // host link and network tag transmit
inline constexpr std::int32_t kHolderEmail = 3;
inline constexpr std::int32_t kHolderFtp = 14;

inline constexpr int kConnectionHolderSlots = 26;

// The connection record (in memory only).
struct ConnectionRecord {
    std::uint8_t state = 0;  // 0 not yet prepared, 1 idle
    bool connectionRequested = false;
    bool disconnectRequested = false;
    int destinationIndex = 0;  // which destination name to try: 0-2
    std::uint32_t nextAttemptTime = 0;
    std::uint32_t connectedTime = 0;
};

// The network connection the senders ask for before their worker starts and give back when they have
// nothing left to send. The device's network (wireless LAN, cradle, a data connection the system brings
// up) is taken as present, so a request is answered as available at once; a sender that then cannot reach
// its server fails on its own connect and keeps its messages queued. Main thread only.
class ConnectionManager {
  public:
    // Adds the holder to the holder list (once) and answers the connection state: kConnectionAvailable.
    // wait is accepted for the callers' sake; no request ever waits.
    ConnectionState RequestConnection(std::int32_t holder, bool wait);

    // Frees every slot that holds the holder. When it freed one and no slot is in use any more, the
    // connection is no longer wanted: the record's disconnect-requested flag is set.
    void ReleaseConnection(std::int32_t holder);

    // Every 200 ms: the first call prepares the record (state 0 to 1; the destination index stays the one
    // of the last connection); afterwards nothing happens while no connection is requested.
    void ConnectionTick();

    bool Holds(std::int32_t holder) const;
    bool AnyHolder() const;
    const ConnectionRecord& Record() const { return record_; }

  private:
    std::array<std::int32_t, kConnectionHolderSlots> holders_{};  // 0 = free
    ConnectionRecord record_;
};

}  // namespace comm
