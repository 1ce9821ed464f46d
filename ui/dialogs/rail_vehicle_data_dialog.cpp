#include "ui/dialogs/rail_vehicle_data_dialog.h"

#include <cstdlib>

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "tags/tag_bits.h"
#include "tags/tag_format.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/screens/length_text.h"
#include "ui/screens/screen_text.h"

namespace ui {

namespace {

namespace v = vehicle_data;
using Kind = platform::DialogControl::Kind;

// Gives the length in feet and inches, followed by the decimetre text as stored. A length of 590
// inches is written as 49' 02", since 590 / 12 is 49 and the remainder is 2. Text that does not
// start with a number counts as 0.
std::string LengthValue(std::string_view decimetres) {
    const int inches = LengthInches(std::atoi(std::string(decimetres).c_str()));
    return Format("%d' %02d\"  %s dm", inches / 12, inches % 12, std::string(decimetres).c_str());
}

}  // namespace

platform::DialogRequest RailVehicleDataDialog::Request(int vehicle) const {
    const core::RailVehicleRecord record = parts_.vehicles.GetRailCarData(vehicle);
    const core::DecodedTagRecord& tag = record.tag;
    platform::DialogRequest request;
    request.name = kRailVehicleDataDialogName;
    std::string carNumber;
    std::vector<platform::DialogControl> pairs;

    if (tag.kind < tags::kFormatSlots) {
        const tags::TagFormat format = parts_.formats.GetTagFormatData(tag.kind);
        std::string_view previous;
        for (int i = 0; i < tags::kFormatFields; ++i) {
            const std::string_view name = tags::FieldNameOf(format, i);
            if (name.empty()) break;
            if (name == previous) continue;  // one field stored in two parts (the railcar length)
            previous = name;
            const std::string_view text = core::TextOf(tag.fieldText[i]);
            if (tag.formatCode == tags::kFormatCodeStandard && name == "Equipment Initial") {
                const std::string_view number =
                    i + 1 < core::kTagFieldCount ? core::TextOf(tag.fieldText[i + 1]) : std::string_view();
                carNumber = Format("%s %s - %s", std::string(text).c_str(), std::string(number).c_str(),
                                   tag.equipmentGroup == tags::kGroupLocomotive ? "Locomotive (05)" : "Railcar (19)");
                previous = tags::FieldNameOf(format, ++i);  // the number is shown with the initial
                continue;
            }
            if (record.manual != 0 || pairs.size() == v::kFieldPairs) continue;
            platform::DialogControl pair{
                std::string(name), Kind::Text, name == "Length" ? LengthValue(text) : std::string(text), {}};
            pair.enabled = false;  // shown, not edited
            pairs.push_back(std::move(pair));
        }
    }
    const platform::LocalTime t = platform::LocalTimeFromSeconds(record.recordTime);
    const std::string time = Format(record.manual != 0 ? "Manually Entered: %02d/%02d/%02d %02d:%02d:%02d  "
                                                       : "Tag Read: %02d/%02d/%02d %02d:%02d:%02d  ",
                                    t.month, t.day, t.year % 100, t.hour, t.minute, t.second);

    request.controls.push_back({v::kCarNumber, Kind::Label, carNumber, {}});
    for (platform::DialogControl& pair : pairs) request.controls.push_back(std::move(pair));
    request.controls.push_back({v::kRecordTime, Kind::Label, time, {}});
    request.buttons = {v::kReturn, v::kMenu};
    request.closeButton = v::kReturn;
    return request;
}

void RailVehicleDataDialog::Show() {
    core::FunctionTrace trace(parts_.diagnostics, "RailVehicleData");
    for (;;) {
        const int vehicle = state_.selectedVehicle;
        if (vehicle < 0 || vehicle >= core::kRailVehicleCount || parts_.vehicles.GetRailCarData(vehicle).inUse != 1) {
            return;
        }
        const platform::DialogResult result = parts_.shell.RunDialog(Request(vehicle));
        if (result.button != v::kMenu) return;

        platform::DialogRequest menu;
        menu.name = kRailVehicleDataMenuName;
        menu.title = v::kMenu;
        // Cancel first: a menu left unanswered chooses nothing.
        menu.buttons = {v::kCancel, v::kSystemFields, v::kUserFields, v::kComments, v::kSerialNumbers};
        menu.closeButton = v::kCancel;
        const std::string chosen = parts_.shell.RunDialog(menu).button;
        state_.editedVehicle = state_.selectedVehicle;
        if (chosen == v::kSystemFields) {
            fields_.EditSystemFields();
        } else if (chosen == v::kUserFields) {
            fields_.EditUserFields();
        } else if (chosen == v::kComments) {
            fields_.EditComments();
        } else if (chosen == v::kSerialNumbers) {
            serials_.EditSerialNumbers();
        }
    }
}

}  // namespace ui
