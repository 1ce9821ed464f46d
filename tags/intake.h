#pragma once

#include <cstdint>

#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/records/decoded_tag_record.h"
#include "core/records/options_record.h"
#include "platform/clock.h"
#include "tags/intake_ports.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"

namespace tags {

// The tag intake: empties the raw-read queue on every timer tick, oldest read first, and hands each read
// to exactly one handler, with the read (TagRead). Main thread only; every reference must outlive the object.
class Intake {
  public:
    Intake(RawReadQueue& queue, const TagFormatTable& formats, const TagDecoder& decoder,
           core::Diagnostics& diagnostics, const platform::Clock& clock, const core::OptionsRecord& options,
           core::DeviceWaker& waker, TagHandlers& handlers, TagForwarders& forwarders);

    // Handles the waiting reads: decode, "RAIL" line to the tag data log and forwarding (AEI tags only),
    // wake-up, dispatch, removal. An empty queue costs one count test and writes nothing.
    //
    // At most as many reads as the queue holds are handled in one call: reads that keep arriving while
    // the call runs wait for the next tick instead of keeping the timer from ever returning.
    void CommExec();

  private:
    void HandleRead(int slot, int customerCode, std::uint32_t tagReadTime);
    void Dispatch(const TagRead& read, int customerCode);

    RawReadQueue& queue_;
    const TagFormatTable& formats_;
    const TagDecoder& decoder_;
    core::Diagnostics& diagnostics_;
    const platform::Clock& clock_;
    const core::OptionsRecord& options_;
    core::DeviceWaker& waker_;
    TagHandlers& handlers_;
    TagForwarders& forwarders_;
};

// The vehicle-tag rule: format code 51, 36 or 37 with equipment group 5 or 19; equipment group 14; or,
// under customer code 8, equipment group 99.
bool IsVehicleTag(const core::DecodedTagRecord& tag, int customerCode);

}  // namespace tags
