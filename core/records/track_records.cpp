/*
 * Maps orientation codes to list texts and back by exact match, with North - South as the shared
 * fallback, so neither direction reports a bad value.
 */
#include "core/records/track_records.h"

namespace core {

OrientationCode OrientationFromText(std::string_view text) {
    if (text == "South - North") return kSouthNorth;
    if (text == "West - East") return kWestEast;
    if (text == "East - West") return kEastWest;
    return kNorthSouth;
}

std::string_view OrientationText(int code) {
    switch (code) {
        case kSouthNorth:
            return "South - North";
        case kWestEast:
            return "West - East";
        case kEastWest:
            return "East - West";
        // Code 1 lands here too, so 0 and 1 give the same text.
        default:
            return "North - South";
    }
}

}  // namespace core
