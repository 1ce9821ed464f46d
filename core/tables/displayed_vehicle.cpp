#include "core/tables/displayed_vehicle.h"

#include <string>

#include "core/records/record_layout.h"
#include "core/text/ascii_text.h"
#include "platform/screens.h"

namespace core {

DisplayedVehicle::DisplayedVehicle(platform::Shell& shell, const RailVehicleRecord& initial)
    : shell_(shell), record_(initial) {}

void DisplayedVehicle::SetDisplayedVehicle(const RailVehicleRecord& record, bool repaint) {
    record_ = record;
    const int screen = shell_.CurrentScreen();
    if (screen != platform::kTagScreen && screen != platform::kTagFieldsScreen &&
        screen != platform::kLocoDynamicScreen) {
        shell_.SetCurrentScreen(platform::kTagScreen);
    }
    if (repaint) shell_.Repaint();
}

void DisplayedVehicle::RenameTrack(int index, std::string_view name) {
    if (Shows(index)) SetText(record_.track, std::string(name).c_str());
}

void DisplayedVehicle::RenameYard(std::string_view from, std::string_view to) {
    if (record_.inUse == 1 && EqualIgnoringCase(TextOf(record_.yard), from)) {
        SetText(record_.yard, std::string(to).c_str());
    }
}

}  // namespace core
