#pragma once

#include "inventory/after_read_prompts.h"
#include "inventory/inventory_context.h"
#include "inventory/spot_tags.h"
#include "inventory/track_tags.h"
#include "tags/intake_ports.h"

namespace inventory {

// The difference of two compass headings in degrees (0-180); 1000 when either is -1 (no heading).
int AngleDifference(int a, int b);

// A dynamic locomotive tag carries some fields on one frame only: the earlier record's tag keeps the fields
// this frame does not carry; the rest of the tag is the current one's.
void MergeDynamicTag(core::DecodedTagRecord& stored, const core::DecodedTagRecord& current,
                     const tags::TagFormatTable& formats);

// How many times a missing heading is read again, 10 ms apart, before the vehicle is placed without it.
inline constexpr int kHeadingRetries = 100;
inline constexpr int kHeadingRetryMs = 10;

// Vehicle tags and the other tags that are not track inventory markers. User-interface thread only.
class VehicleTags {
  public:
    VehicleTags(InventoryContext& context, TrackTags& trackTags, SpotTags& spotTags, AfterReadPrompts& prompts);

    // A vehicle tag: the vehicle is stored as the newest read at the end of the active track (chosen by the
    // compass in two-track mode), keeping the user data of an earlier record of it. A repeat of the last
    // tag outside two-track mode only shows the vehicle again.
    void NewCarTagRead(const tags::TagRead& read);
    // Track and spot tags go to their handlers; any other tag is stored as a record on no track.
    void NewNotCarTagRead(const tags::TagRead& read);
    // The displayed vehicle moves to the other active track ("Switch Track").
    void MoveToOtherActiveTrack();
    // The displayed vehicle takes the next spot of its track ("Skip Spot").
    void AssignNextSpot();

  private:
    // The compass heading, read again after 10 ms while it is -1, at most 100 more times.
    int ReadHeadingWithRetries();

    InventoryContext& context_;
    TrackTags& trackTags_;
    SpotTags& spotTags_;
    AfterReadPrompts& prompts_;
};

}  // namespace inventory
