#pragma once

#include "core/records/rail_vehicle_record.h"
#include "ui/screens/screen_picture.h"
#include "ui/screens/screen_sources.h"
#include "ui/screens/screen_writer.h"

// The status screens, one function each; ComposeStatusScreen chooses among them.
namespace ui::screens {

void ReadingTag(ScreenWriter& out);
void NoTagRead(ScreenWriter& out);
void About(const ScreenSources& s, ScreenWriter& out);
void LastVehicleTag(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out);
void TransponderTag(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out);
void AllTagFields(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out);
void LocoDynamicData(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out);
void SerialNumbers(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out);
void ActiveTracks(const ScreenSources& s, ScreenWriter& out);
void Spot(const ScreenSources& s, ScreenWriter& out);
void Barcode(const ScreenSources& s, ScreenWriter& out);
void Gps(const ScreenSources& s, ScreenWriter& out);

// The vehicle screens' soft buttons: Menu always; "Switch Track" and "Skip Spot" for the last vehicle of
// its track that was recorded from a tag read, when two tracks run or the track uses spots.
void VehicleButtons(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out);

// Title and tag data blue, ordinary lines black, failures red.
enum class Weight { Normal, Bold };
inline TextStyle Inked(Ink ink, int pixels, Weight weight) {
    return TextStyle{pixels, weight == Weight::Bold, false, ink};
}
inline TextStyle Blue(int pixels, Weight weight = Weight::Normal) { return Inked(Ink::Blue, pixels, weight); }
inline TextStyle Black(int pixels, Weight weight = Weight::Normal) { return Inked(Ink::Black, pixels, weight); }
inline TextStyle Red(int pixels, Weight weight = Weight::Normal) { return Inked(Ink::Red, pixels, weight); }

}  // namespace ui::screens
