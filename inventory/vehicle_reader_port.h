#pragma once

#include "core/queues/receive_queue.h"

namespace inventory {

// Takes the tag reports of the vehicle-mounted reader: one line of the reader (its queue slot, whose data
// is the line with its "\r\n"), reported by the reader of that index. Main thread, one line at a time.
class VehicleReaderReportHandler {
  public:
    virtual ~VehicleReaderReportHandler() = default;
    virtual void HandleVehicleReaderReport(const core::ReceiveQueueEntry& line, int readerIndex) = 0;
};

}  // namespace inventory
