#pragma once

#include "core/queues/receive_queue.h"
#include "core/records/decoded_tag_record.h"

namespace inventory {

// Where the vehicle-mounted reader's tag reports go once decoded: the tag and the reader's line (its queue
// slot, whose data is the line with its "\r\n"). Main thread, one report at a time.
class VehicleReaderTagHandlers {
  public:
    virtual ~VehicleReaderTagHandlers() = default;
    // A vehicle tag (the same rule as the handheld's reads).
    virtual void TessaroNewCarTagRead(const core::DecodedTagRecord& tag, const core::ReceiveQueueEntry& line) = 0;
    // Track, spot and every other tag.
    virtual void TessaroNewNotCarTagRead(const core::DecodedTagRecord& tag, const core::ReceiveQueueEntry& line) = 0;
};

}  // namespace inventory
