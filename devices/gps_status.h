#pragma once

#include <cstdint>
#include <cstring>

namespace devices {

// The GPS state behind the GPS screen. No part of the program reads a GPS receiver: the record keeps its
// start-up values (no fix, nothing received), so the screen shows that there is no communication. A
// receiver reader added later fills it through SetGpsStatus. Positions follow the NMEA text conventions.
struct GpsStatus {
    std::int32_t fixStatus;    // low byte: 2 = valid fix, anything else = no fix
    std::uint32_t lastUpdate;  // local seconds since 1970 of the last update from the receiver
    std::int32_t unused[3];
    char latitude[11];         // ddmm.mmmm
    char latitudeHemisphere;   // "N" or "S"
    char longitude[11];        // dddmm.mmmm
    char longitudeHemisphere;  // "E" or "W"
    std::int32_t receiving;    // low byte: nonzero while the receiver is connected
    std::int32_t satellitesUsed;
    std::int32_t satellitesViewed;
};

inline constexpr std::uint8_t kGpsValidFix = 2;
inline constexpr std::uint32_t kGpsCurrentSeconds = 30;

// The GPS screen treats the data as current when it was updated within the last 30 seconds and the
// receiver is connected.
inline bool GpsDataCurrent(const GpsStatus& status, std::uint32_t now) {
    return static_cast<std::uint64_t>(status.lastUpdate) + kGpsCurrentSeconds >= now &&
           (static_cast<std::uint32_t>(status.receiving) & 0xFFu) != 0;
}

inline bool GpsHasFix(const GpsStatus& status) {
    return (static_cast<std::uint32_t>(status.fixStatus) & 0xFFu) == kGpsValidFix;
}

// Holds the GpsStatus record: every field 0 at start-up. User-interface thread only.
class GpsState {
  public:
    GpsState() { std::memset(&status_, 0, sizeof status_); }

    GpsStatus GetGpsStatus() const { return status_; }
    void SetGpsStatus(const GpsStatus& status) { status_ = status; }

  private:
    GpsStatus status_;
};

}  // namespace devices
