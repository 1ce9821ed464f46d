#pragma once

#include <cstdint>
#include <string>

#include "core/records/decoded_tag_record.h"
#include "inventory/inventory_context.h"
#include "inventory/track_sending.h"

namespace inventory {

// A track tag's 20 characters: "TRK", the orientation letter, the tag's two-digit number, the track name
// (10 characters), "Y" for spots and the spot numbering letter.
struct TrackTag {
    bool isTrackTag = false;       // the text begins with "TRK"
    char orientationLetter = ' ';  // "N", "S", "W", "E" or another character
    std::uint8_t orientation = 0;  // the letter's OrientationCode, 0 for none
    int number = 0;                // 0 when the two characters are not digits
    std::string name;              // trailing blanks removed, the first character kept
    std::uint8_t useSpots = 0;     // "Y"
    char numberingLetter = ' ';
    std::uint8_t numbering = core::kSpotsNoEnd;  // read only with "Y": 5 from North/West, 6 from South/East
};

TrackTag ParseTrackTag(const core::DecodedTagRecord& tag);

// 1 and 2 swapped, 3 and 4 swapped; any other code unchanged.
std::uint8_t ReversedOrientation(std::uint8_t code);
// The orientation a track tag's number gives its letter: reversed for a number of 50 or more.
std::uint8_t EffectiveOrientation(const TrackTag& tag);
// The orientation a track inventory gets at its end from the numbers of its start tag s and its end tag e.
std::uint8_t EndOrientation(int startNumber, const TrackTag& endTag);

enum class CompassUse { Switch, Leave };

// Track inventories started and ended by track tags and by the menu. User-interface thread only.
class TrackTags {
  public:
    TrackTags(InventoryContext& context, TrackSending& sending);

    // A track tag: starts a track inventory in a free slot, ends the one running on its track, or refuses
    // a third track. The "TRK" line is written for every track tag. The compass is switched on as two
    // track inventories begin and off as they end, unless told to leave it (the vehicle-mounted reader's
    // tags: a vehicle has no compass to use).
    void NewTrackTagRead(const core::DecodedTagRecord& currentTag, CompassUse compass = CompassUse::Switch);
    // The menu's end of the track inventory in slot 0 or 1; the track's orientation is left as it is.
    void EndTrackInventory(int slot);

  private:
    // The track of a tag, created when it does not exist; -1 when the track table is full.
    int FindOrCreateTrack(const TrackTag& tag);
    // Sends at once when the track is set to, otherwise asks and opens the send dialog.
    void OfferTransmission(int track, SendOwner owner);

    InventoryContext& context_;
    TrackSending& sending_;
};

}  // namespace inventory
