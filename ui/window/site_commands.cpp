#include "ui/window/site_commands.h"

#include "core/store/store.h"
#include "program/menu_commands.h"
#include "sites/site_edition_codes.h"
#include "sites/site_editions.h"
#include "ui/screens/site_entry_screen.h"
#include "ui/window/popup_menus.h"
#include "ui/window/window_ports.h"

namespace ui {

namespace menu = program::menu;

namespace {

int CodeOf(const program::Device& device) { return device.Options().CustomerCode; }

}  // namespace

SiteCommands::SiteCommands(program::Device& device, WindowPorts& ports)
    : device_(device),
      ports_(ports),
      dialogs_(SiteEntryDialogs::Parts{device.Diagnostics(), device.Store(), device.Shell(), device.Sites().Entry()}) {}

template <typename Open>
void SiteCommands::Guarded(Open open) {
    if (device_.Sites().Entry().MayStartNewEntry()) open();
}

std::span<const SiteCommands::Row> SiteCommands::Commands() {
    static constexpr Row kCommands[] = {
        {menu::kManuallyEnterVehicleId, [](SiteCommands& c) { c.Guarded([&] { c.dialogs_.ManualVehicle(); }); },
         [](const SiteCommands& c) { return sites::IsSiteEntryEdition(CodeOf(c.device_)); }},
        {menu::kManuallyEnterStation, [](SiteCommands& c) { c.Guarded([&] { c.dialogs_.ManualSite(); }); },
         [](const SiteCommands& c) { return CodeOf(c.device_) == sites::kStationEdition; }},
        {menu::kManuallyEnterLoadingBay, [](SiteCommands& c) { c.Guarded([&] { c.dialogs_.ManualSite(); }); },
         [](const SiteCommands& c) { return sites::HasGallons(CodeOf(c.device_)); }},
        {menu::kManuallyEnterGallons, [](SiteCommands& c) { c.Guarded([&] { c.dialogs_.ManualGallons(); }); },
         [](const SiteCommands& c) { return sites::HasGallons(CodeOf(c.device_)); }},
        {menu::kManuallyEnterValveId, [](SiteCommands& c) { c.Guarded([&] { c.dialogs_.ManualSite(); }); },
         [](const SiteCommands& c) { return CodeOf(c.device_) == sites::kValveEdition; }},
    };
    return kCommands;
}

bool SiteCommands::Handles(int id) { return program::FindMenuCommand(Commands(), id) != nullptr; }

bool SiteCommands::Available(int id) const {
    const Row* row = program::FindMenuCommand(Commands(), id);
    return row != nullptr && (row->available == nullptr || row->available(*this));
}

bool SiteCommands::Run(int id) {
    if (!Available(id)) return false;
    program::FindMenuCommand(Commands(), id)->run(*this);
    return true;
}

void SiteCommands::Tap(int x, int y) {
    const int code = CodeOf(device_);
    const std::vector<SiteEntryButton> buttons = SiteEntryButtons(code);
    const SiteEntryButton* button = SiteButtonAt(buttons, x, y);
    if (button == nullptr) return;
    sites::SiteEntry& entry = device_.Sites().Entry();
    switch (button->action) {
        case SiteButtonAction::ManualVehicle:
            (void)Run(menu::kManuallyEnterVehicleId);  // false only when greyed: then a tap does nothing
            break;
        case SiteButtonAction::ManualSite:
            // False only when greyed: then a tap does nothing.
            (void)Run(code == sites::kStationEdition ? menu::kManuallyEnterStation
                      : code == sites::kValveEdition ? menu::kManuallyEnterValveId
                                                     : menu::kManuallyEnterLoadingBay);
            break;
        case SiteButtonAction::ManualGallons:
            (void)Run(menu::kManuallyEnterGallons);  // false only when greyed: then a tap does nothing
            break;
        case SiteButtonAction::Send:
            (void)entry.Send();  // a refusal was told in a box, the outcome is on the screen
            break;
        case SiteButtonAction::Clear:
            entry.Clear(true);
            break;
        case SiteButtonAction::Menu: {
            std::vector<PopupItem> items = {{menu::kManuallyEnterVehicleId, "Manually Enter Vehicle ID"}};
            if (code == sites::kStationEdition) {
                items.push_back({menu::kManuallyEnterStation, "Manually Enter Station"});
            } else if (code == sites::kValveEdition) {
                items.push_back({menu::kManuallyEnterValveId, "Manually Enter Valve ID"});
            } else {
                items.push_back({menu::kManuallyEnterLoadingBay, "Manually Enter Loading Bay"});
                items.push_back({menu::kManuallyEnterGallons, "Manually Enter Gallons"});
            }
            std::vector<bool> available;
            for (const PopupItem& item : items) available.push_back(Available(item.id));
            const int chosen = ports_.ShowPopupMenu(items, available);
            if (chosen != 0) (void)Run(chosen);  // the menu showed greyed items as not available
            break;
        }
    }
    device_.Shell().Repaint();
}

}  // namespace ui
