#pragma once

#include "core/queues/receive_queue.h"
#include "core/records/decoded_tag_record.h"
#include "core/records/rail_vehicle_record.h"
#include "inventory/after_read_prompts.h"
#include "inventory/inventory_context.h"
#include "inventory/spot_tags.h"
#include "inventory/track_tags.h"
#include "inventory/vehicle_reader_port.h"

namespace inventory {

// The tags the vehicle-mounted reader reports, recorded as the handheld's own reads are, with these
// differences: no compass (in two-track mode the vehicles alternate between the slots), the record time is
// the time of handling, the repeat reference is the report line, and a repeated report of a tag that is no
// vehicle is not stored again. User-interface thread only; every reference must outlive the object.
class VehicleReaderTags final : public VehicleReaderTagHandlers {
  public:
    VehicleReaderTags(InventoryContext& context, TrackTags& trackTags, SpotTags& spotTags, AfterReadPrompts& prompts);

    void TessaroNewCarTagRead(const core::DecodedTagRecord& tag, const core::ReceiveQueueEntry& line) override;
    void TessaroNewNotCarTagRead(const core::DecodedTagRecord& tag, const core::ReceiveQueueEntry& line) override;
    // A track tag, as the handheld's, but the compass stays as it is.
    void TessaroNewTrackTagRead(const core::DecodedTagRecord& tag);
    void TessaroNewSpotTagRead(const core::DecodedTagRecord& tag);

  private:
    InventoryContext& context_;
    TrackTags& trackTags_;
    SpotTags& spotTags_;
    AfterReadPrompts& prompts_;
};

}  // namespace inventory
