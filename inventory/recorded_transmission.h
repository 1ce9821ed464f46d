#pragma once

#include <vector>

#include "inventory/transmission_port.h"

namespace inventory {

// A transmission that only records what it was asked to send: the stand-in while no report layer is
// plugged in (tests and headless runs). User-interface thread only, like the port.
class RecordedTransmission final : public TrackTransmission {
  public:
    struct Request {
        int trackIndex = -1;
        bool hasOwnerWindow = false;
        bool allowDelete = false;

        bool operator==(const Request&) const = default;
    };

    void SendTrackInventory(int trackIndex, bool hasOwnerWindow, bool allowDelete) override {
        requests_.push_back(Request{trackIndex, hasOwnerWindow, allowDelete});
    }

    const std::vector<Request>& Requests() const { return requests_; }
    void Clear() { requests_.clear(); }

  private:
    std::vector<Request> requests_;
};

}  // namespace inventory
