#pragma once

#include <string_view>

#include "core/records/rail_vehicle_record.h"
#include "platform/shell.h"

namespace core {

// The vehicle shown on the main screen, a copy of its record (not in use when none is shown). Showing one
// switches to the tag screen unless a vehicle screen is up. User-interface thread only; the shell must
// outlive it.
class DisplayedVehicle {
  public:
    DisplayedVehicle(platform::Shell& shell, const RailVehicleRecord& initial);
    DisplayedVehicle(const DisplayedVehicle&) = delete;
    DisplayedVehicle& operator=(const DisplayedVehicle&) = delete;

    RailVehicleRecord GetDisplayedVehicle() const { return record_; }
    // Shows the record on the main screen (the vehicle screens are kept; any other becomes screen 1).
    void SetDisplayedVehicle(const RailVehicleRecord& record, bool repaint);

    // Whether the shown vehicle is the one of the table index (and in use).
    bool Shows(int index) const { return record_.inUse == 1 && record_.ownIndex == index; }
    // The shown record follows a rename in the table, without touching the screen: its track text when it
    // shows the vehicle of the index; its yard text when it shows a vehicle whose yard is `from` (case
    // ignored).
    void RenameTrack(int index, std::string_view name);
    void RenameYard(std::string_view from, std::string_view to);

  private:
    platform::Shell& shell_;
    RailVehicleRecord record_;
};

}  // namespace core
