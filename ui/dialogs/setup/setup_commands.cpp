#include "ui/dialogs/setup/setup_commands.h"

#include "core/store/store.h"
#include "program/menu_command_table.h"
#include "program/menu_commands.h"
#include "ui/dialogs/setup/barcode_dialogs.h"
#include "ui/dialogs/setup/communications_setup.h"
#include "ui/dialogs/setup/memorized_dialogs.h"
#include "ui/dialogs/setup/settings_dialogs.h"
#include "ui/dialogs/setup/setup_lock_dialogs.h"
#include "ui/dialogs/setup/track_setup.h"
#include "ui/dialogs/setup/vehicle_reader_dialog.h"
#include "ui/dialogs/setup/yard_setup.h"

namespace ui::setup {

namespace menu = program::menu;

namespace {

using Row = program::MenuCommandRow<program::Device>;

SetupParts SettingsAndShell(program::Device& device) { return {device.Store().GetSettings(), device.Shell()}; }

// The Setup menu's commands, each opening its dialog.
constexpr Row kSetupCommands[] = {
    {menu::kTrackSetup,
     [](program::Device& d) { d.Options().YardsEnabled == 1 ? YardSetupDialog(d) : TrackSetupDialog(d); }},
    {menu::kCommunicationsSetup, CommunicationsSetupDialog},
    {menu::kContactInformation, [](program::Device& d) { ContactInformationDialog(SettingsAndShell(d)); }},
    {menu::kDefaultValues, [](program::Device& d) { DefaultValuesDialog(SettingsAndShell(d)); }},
    {menu::kEnableVehicleReader, VehicleReaderDialog},
    {menu::kMemorizedDataMaintenance, MemorizedDataDialog},
    {menu::kPortableReaderIdentifier, [](program::Device& d) { ReaderIdentifierDialog(SettingsAndShell(d)); }},
    {menu::kUserFieldNamesSetup, UserFieldNamesDialog},
    {menu::kBarcodeSetup, [](program::Device& d) { BarcodeSetupDialog(SettingsAndShell(d)); }},
    {menu::kBarcodeTextTranslation, [](program::Device& d) { BarcodeTextDialog(SettingsAndShell(d)); }},
    {menu::kSetupPassword, [](program::Device& d) { SetupPasswordDialog(SettingsAndShell(d)); }},
    {menu::kOemFolderSetup, [](program::Device& d) { OemFolderDialog(SettingsAndShell(d)); }},
    {menu::kLoadSetupFile, LoadSetupFile},
};

}  // namespace

bool IsSetupCommand(int id) { return program::FindMenuCommand<program::Device>(kSetupCommands, id) != nullptr; }

bool RunSetupCommand(program::Device& device, int id) {
    const Row* command = program::FindMenuCommand<program::Device>(kSetupCommands, id);
    if (command == nullptr) return false;
    command->run(device);
    device.Shell().Repaint();  // the window is updated after every setup dialog
    return true;
}

}  // namespace ui::setup
