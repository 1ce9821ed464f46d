#pragma once

#include <filesystem>

#include "core/records/options_record.h"
#include "core/store/journaled_files.h"
#include "inventory/inventory_forms.h"
#include "platform/clock.h"
#include "platform/compass_api.h"
#include "platform/host_identity.h"
#include "platform/power.h"
#include "platform/rfid_api.h"
#include "platform/scanner_api.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/ui_events.h"
#include "platform/unit_id.h"

namespace program {

// What differs between the front ends that build a Device: the headless program, the window, the test
// fixtures and the benchmark each bring their own. The platform services and the handheld's device
// interfaces, all owned by the front end; every one must outlive the Device built on them.
//
// A device interface the handheld has (RFID reader, barcode scanner, serial ports) joins this struct as a
// reference to its platform interface; a front end without the hardware passes its simulator.
struct DeviceEnvironment {
    platform::Clock& clock;
    // Every box, dialog and screen change of the program; may be called from worker threads (see Shell).
    platform::Shell& shell;
    platform::Sound& sound;
    platform::Power& power;
    const platform::UnitIdSource& unitId;
    // The device's own name and address as the host link reports them.
    const platform::HostIdentitySource& hostIdentity;
    platform::CompassApi& compass;
    platform::RfidApi& rfid;
    platform::ScannerApi& scanner;
    // The front end's event loop: the RF trigger and the scanner post their events to it from any thread,
    // and the front end hands each one to Device::Devices().HandleUiEvent on the user-interface thread.
    platform::UiEventPoster& events;
    // The inventory's dialogs, drawn by the user interface on the same shell (ui::ShellInventoryForms).
    inventory::InventoryForms& forms;
};

// What one run of the program is started with.
struct DeviceConfig {
    // The data folder: every data file, log and report. It must exist when the Device is built (the front
    // end creates it with platform::DataFolder::Create and reports a failure itself).
    std::filesystem::path dataDir;
    // The edition with its switches, fixed for the run.
    core::OptionsRecord options = core::DefaultOptionsRecord();
    // Whether the automatic clock update may ask the internet time service at its default server
    // (time.nist.gov) when "maker accounts.conf" names none: true for the handheld in the field (the window).
    // Headless runs, tests and the benchmark leave it false, so that nothing reaches off the machine unless
    // the accounts file names a server.
    bool internetTimeByDefault = false;
    // How the data files are saved: through the write-ahead journal (every front end), or each save whole
    // (the benchmark's comparison with the way the device saved before the journal).
    core::JournalPolicy journal{};
};

}  // namespace program
