#include "ui/dialogs/setup/setup_commands.h"

#include "core/store/store.h"
#include "program/device.h"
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

// The parts each family of the Setup menu's dialogs takes, from the program.
SetupParts SettingsAndShell(program::Device& device) { return {device.Store().GetSettings(), device.Shell()}; }
SetupFileParts StoreAndShell(program::Device& device) { return {device.Store(), device.Shell()}; }
SavedSetupParts SettingsAndSaves(program::Device& device) {
    return {device.Store().GetSettings(), device.Store().GetStoreFiles(), device.Shell()};
}
TrackSetupParts TrackSetupOf(program::Device& device) {
    core::Store& store = device.Store();
    return {store.GetSettings(),   store.GetTracks(),  store.GetVehicles(),
            store.GetStoreFiles(), device.Inventory(), device.Shell()};
}
CommunicationsParts CommunicationsOf(program::Device& device) {
    return {{device.Folder(), device.Diagnostics(), device.Store().GetSettings(), device.Shell()},
            device.Store().GetStoreFiles(),
            device.BluetoothTags(),
            device.ClockRequests()};
}

// The Setup menu's commands, each opening its dialog.
constexpr Row kSetupCommands[] = {
    {menu::kTrackSetup,
     [](program::Device& d) {
         d.Options().YardsEnabled == 1 ? YardSetupDialog(TrackSetupOf(d)) : TrackSetupDialog(TrackSetupOf(d));
     }},
    {menu::kCommunicationsSetup, [](program::Device& d) { CommunicationsSetupDialog(CommunicationsOf(d)); }},
    {menu::kContactInformation, [](program::Device& d) { ContactInformationDialog(SettingsAndShell(d)); }},
    {menu::kDefaultValues, [](program::Device& d) { DefaultValuesDialog(SettingsAndShell(d)); }},
    {menu::kEnableVehicleReader, [](program::Device& d) { VehicleReaderDialog(SettingsAndShell(d), d.Devices()); }},
    {menu::kMemorizedDataMaintenance, [](program::Device& d) { MemorizedDataDialog(SettingsAndSaves(d)); }},
    {menu::kPortableReaderIdentifier, [](program::Device& d) { ReaderIdentifierDialog(SettingsAndShell(d)); }},
    {menu::kUserFieldNamesSetup, [](program::Device& d) { UserFieldNamesDialog(StoreAndShell(d)); }},
    {menu::kBarcodeSetup, [](program::Device& d) { BarcodeSetupDialog(SettingsAndShell(d)); }},
    {menu::kBarcodeTextTranslation, [](program::Device& d) { BarcodeTextDialog(SettingsAndShell(d)); }},
    {menu::kSetupPassword, [](program::Device& d) { SetupPasswordDialog(SettingsAndShell(d)); }},
    {menu::kOemFolderSetup, [](program::Device& d) { OemFolderDialog(SettingsAndShell(d)); }},
    {menu::kLoadSetupFile, [](program::Device& d) { LoadSetupFile(StoreAndShell(d)); }},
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
