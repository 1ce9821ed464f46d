#pragma once

#include "core/records/decoded_tag_record.h"
#include "tags/raw_read_queue.h"

namespace tags {

// The handlers a tag read is dispatched to. They live in higher layers (the inventory logic, the
// transponder display and the site editions); the program's wiring plugs them in. Called on the main
// thread from inside CommExec, one call per read.
class TagHandlers {
  public:
    virtual ~TagHandlers() = default;

    // Vehicle tags. Read the intake's CurrentTag, CurrentRawRead and TagReadTime.
    virtual void NewCarTagRead() = 0;
    // Track, spot and every other tag that is not a vehicle.
    virtual void NewNotCarTagRead() = 0;
    // Transponder (TTC) tags; may change the intake's CurrentTag.
    virtual void NewTTCTagRead() = 0;
    // The site editions (customer codes 12, 13 and 15): tags of format code 51, and all others.
    virtual void SiteVehicleTagRead(int customerCode, const core::DecodedTagRecord& tag, const RawTagRead& read) = 0;
    virtual void SiteOtherTagRead(int customerCode, const core::DecodedTagRecord& tag, const RawTagRead& read) = 0;
};

// The Bluetooth and network tag forwarders, offered every decoded AEI tag (not track, spot or transponder
// tags). Interactive mode: each may ask the user before sending. Main thread.
class TagForwarders {
  public:
    virtual ~TagForwarders() = default;

    virtual void ForwardBluetoothTag(const core::DecodedTagRecord& tag) = 0;
    virtual void ForwardNetworkTag(const core::DecodedTagRecord& tag) = 0;
};

}  // namespace tags
