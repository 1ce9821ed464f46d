#include "devices/vehicle_reader_framer.h"

namespace devices {

int VehicleReaderFramer::Add(std::span<const std::uint8_t> bytes) {
    int cut = 0;
    for (const std::uint8_t byte : bytes) {
        if (byte == 0) continue;
        const char c = static_cast<char>(byte);
        const bool lineEnd = lastWasCr_ && c == '\n';
        lastWasCr_ = c == '\r';
        if (skipping_) {
            if (lineEnd) skipping_ = false;
            continue;
        }
        partial_ += c;
        if (lineEnd) {
            lines_.push_back(std::move(partial_));
            partial_.clear();
        } else if (partial_.size() >= kBufferSize) {
            ++cut;
            partial_.clear();
            // The rest of the line is dropped up to its end; a "\r" just taken may already be its start.
            skipping_ = true;
        }
    }
    return cut;
}

std::optional<std::string> VehicleReaderFramer::NextLine() {
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

void VehicleReaderFramer::Clear() {
    lines_.clear();
    partial_.clear();
    skipping_ = false;
    lastWasCr_ = false;
}

}  // namespace devices
