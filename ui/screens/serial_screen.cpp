#include <string>

#include "reports/serial_numbers.h"
#include "ui/screens/screen_parts.h"
#include "ui/screens/screen_text.h"
#include "ui/screens/vehicle_text.h"

namespace ui::screens {

namespace {

// Ten lines of 17 pixels from y 50 end at 220, above the Menu button at 227.
constexpr int kListedSerials = 10;

}  // namespace

void SerialNumbers(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out) {
    out.Band(VehicleId(s, shown), 0, 30, Blue(28, Weight::Bold));
    out.Next("Serial Numbers", 20, Black(18, Weight::Bold));
    const reports::SerialSlots slots = reports::SerialSlotsOf(s.serials.GetSerialFileRecord(shown.ownIndex));
    int used = 0;
    int listed = 0;
    for (int i = 0; i < reports::kSerialSlotCount; ++i) {
        const reports::SerialSlot& slot = slots[static_cast<std::size_t>(i)];
        if (slot.type == reports::kSerialSlotEmpty) continue;
        ++used;
        if (listed < kListedSerials) {
            out.Next(Format("%d: ", used) + slot.text, 17, Blue(18));
            ++listed;
        }
    }
    if (used == 0) out.Next("No serial numbers", 17, Black(18));
    if (used > listed) out.Next(Format("... and %d more", used - listed), 17, Black(18));
    out.MenuButton();
}

}  // namespace ui::screens
