#pragma once

#include "tags/intake_ports.h"

namespace app {

// The Bluetooth and network tag forwarders of a program without a tag-forwarding link: an offered tag goes
// nowhere. Main thread.
class NoTagForwarders final : public tags::TagForwarders {
  public:
    void ForwardBluetoothTag(const core::DecodedTagRecord&) override {}
    void ForwardNetworkTag(const core::DecodedTagRecord&) override {}
};

}  // namespace app
