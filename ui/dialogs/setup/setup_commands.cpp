/*
 * Connects the setup menu's command ids to the dialogs that serve them. IsSetupCommand tells
 * whether an id belongs here without opening anything, while RunSetupCommand opens the dialog,
 * waits for it to end and repaints the window. The two switches list the same ids and must be
 * changed together.
 */
#include "ui/dialogs/setup/setup_commands.h"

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

// An id added here but not to RunSetupCommand would be claimed as a setup command and then come
// back as not handled; one added only there would be denied here.
bool IsSetupCommand(int id) {
    switch (id) {
        case menu::kTrackSetup:
        case menu::kCommunicationsSetup:
        case menu::kContactInformation:
        case menu::kDefaultValues:
        case menu::kEnableVehicleReader:
        case menu::kMemorizedDataMaintenance:
        case menu::kPortableReaderIdentifier:
        case menu::kUserFieldNamesSetup:
        case menu::kBarcodeSetup:
        case menu::kBarcodeTextTranslation:
        case menu::kSetupPassword:
        case menu::kOemFolderSetup:
        case menu::kLoadSetupFile:
            return true;
        default:
            return false;
    }
}

// True means that the id was known and its dialog has run. It does not tell whether the clerk
// pressed OK or changed anything.
bool RunSetupCommand(program::Device& device, int id) {
    switch (id) {
        case menu::kTrackSetup:
            // Only the value 1 selects the yard dialog; any other value opens the plain track
            // setup.
            if (device.Options().YardsEnabled == 1) {
                YardSetupDialog(device);
            } else {
                TrackSetupDialog(device);
            }
            break;
        case menu::kCommunicationsSetup:
            CommunicationsSetupDialog(device);
            break;
        case menu::kContactInformation:
            ContactInformationDialog(device);
            break;
        case menu::kDefaultValues:
            DefaultValuesDialog(device);
            break;
        case menu::kEnableVehicleReader:
            VehicleReaderDialog(device);
            break;
        case menu::kMemorizedDataMaintenance:
            MemorizedDataDialog(device);
            break;
        case menu::kPortableReaderIdentifier:
            ReaderIdentifierDialog(device);
            break;
        case menu::kUserFieldNamesSetup:
            UserFieldNamesDialog(device);
            break;
        case menu::kBarcodeSetup:
            BarcodeSetupDialog(device);
            break;
        case menu::kBarcodeTextTranslation:
            BarcodeTextDialog(device);
            break;
        case menu::kSetupPassword:
            SetupPasswordDialog(device);
            break;
        case menu::kOemFolderSetup:
            OemFolderDialog(device);
            break;
        case menu::kLoadSetupFile:
            LoadSetupFile(device);
            break;
        default:
            // Returns before the repaint, as no dialog has covered the window for an unknown id.
            return false;
    }
    device.Shell().Repaint();  // the window is updated after every setup dialog
    return true;
}

}  // namespace ui::setup
