#pragma once

#include <string>

#include "core/records/decoded_tag_record.h"
#include "inventory/inventory_context.h"

namespace inventory {

// A spot tag's 20 characters: "SPOT", the track name (10 characters), the spot text (5 characters).
struct SpotTag {
    bool isSpotTag = false;  // the text begins with "SPOT"
    std::string trackName;   // trailing blanks removed, the first character kept
    std::string spotText;    // 5 characters as read
};

SpotTag ParseSpotTag(const core::DecodedTagRecord& tag);

// Spot tags: the next vehicle read on an active track stands at the spot the tag names. User-interface
// thread only.
class SpotTags {
  public:
    explicit SpotTags(InventoryContext& context);

    // Refused with a message (nothing changed, no "SPOT" line) for a track that is not active and for a
    // spot the track does not have; otherwise the spot becomes the pending spot and the slot's next spot.
    void NewSpotTagRead(const core::DecodedTagRecord& currentTag);

  private:
    InventoryContext& context_;
};

}  // namespace inventory
