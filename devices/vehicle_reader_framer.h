#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

namespace devices {

// Cuts the vehicle-mounted reader's byte stream into lines that end in "\r\n". A line still without its
// end is held in a receive buffer of 1000 bytes; a line that fills it without an end is cut: its bytes are
// dropped, the cut is counted (for one log line each) and framing starts again after the next "\r\n",
// so that the rest of a damaged line never passes for a line of its own. Zero bytes are dropped (no reader
// sends them). Used by one thread at a time.
class VehicleReaderFramer {
  public:
    static constexpr std::size_t kBufferSize = 1000;

    // Takes the bytes of one read; returns how many lines it had to cut.
    int Add(std::span<const std::uint8_t> bytes);
    // The next complete line, with its "\r\n"; nothing when none is complete.
    std::optional<std::string> NextLine();
    // Drops everything held (the port was lost).
    void Clear();
    std::size_t Pending() const { return partial_.size(); }

  private:
    std::deque<std::string> lines_;
    std::string partial_;
    bool skipping_ = false;  // after a cut line, until the next "\r\n"
    bool lastWasCr_ = false;
};

}  // namespace devices
