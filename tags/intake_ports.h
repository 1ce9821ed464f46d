#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "core/records/decoded_tag_record.h"
#include "tags/raw_read_queue.h"

namespace tags {

// One read as the intake hands it to its handler: the raw read, its decoded tag, the time stamp of the
// intake call and the decoder's result (format slot 0-39, 200 track, 202 spot, 203 transponder). Valid only
// during the handler call that receives it.
struct TagRead {
    const RawTagRead& raw;
    const core::DecodedTagRecord& tag;
    // The local time stamp taken when the intake call began; every read of the call shares it and the
    // handlers stamp new vehicle records with it.
    std::uint32_t tagReadTime;
    int result;

    // The read's data bytes, its length clamped to what a raw read holds. Raw data are six-bit values in
    // which 0 is common: they are always handled with their length, never as a zero-terminated text.
    std::span<const std::uint8_t> RawBytes() const {
        const int length = std::clamp<int>(raw.length, 0, kRawReadDataSize - 1);
        return {raw.data, static_cast<std::size_t>(length)};
    }
};

// The handlers a tag read is dispatched to. They live in higher layers (the inventory logic, the
// transponder display and the site editions); the program's wiring plugs them in. Called on the main
// thread from inside CommExec, one call per read, with that read.
class TagHandlers {
  public:
    virtual ~TagHandlers() = default;

    // Vehicle tags.
    virtual void NewCarTagRead(const TagRead& read) = 0;
    // Track, spot and every other tag that is not a vehicle.
    virtual void NewNotCarTagRead(const TagRead& read) = 0;
    // Transponder (TTC) tags. The handler rewrites some field texts of the tag for its display and returns
    // the tag as rewritten.
    virtual core::DecodedTagRecord NewTTCTagRead(const TagRead& read) = 0;
    // The site editions (customer codes 12, 13 and 15): tags of format code 51, and all others.
    virtual void SiteVehicleTagRead(int customerCode, const TagRead& read) = 0;
    virtual void SiteOtherTagRead(int customerCode, const TagRead& read) = 0;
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
