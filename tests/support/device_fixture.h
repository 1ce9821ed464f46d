#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/records/options_record.h"
#include "devices/device_set.h"
#include "platform/clock.h"
#include "platform/host_identity.h"
#include "platform/manual_clock.h"
#include "platform/simulated_compass.h"
#include "platform/simulated_rfid.h"
#include "platform/simulated_scanner.h"
#include "platform/ui_events.h"
#include "platform/unit_id.h"
#include "program/device.h"
#include "program/device_environment.h"
#include "tags/raw_read_queue.h"
#include "tests/support/recording_power.h"
#include "tests/support/recording_sound.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"
#include "ui/dialogs/inventory_forms.h"

namespace testsupport {

// The program's own wiring (program::Device) on a test environment: a temp data folder with real data
// files and logs, a manual clock, a scripted shell, a recording sound and power, fixed unit id bytes and host
// identity, and the simulated compass. Tests and the benchmark build the program through this one helper; a test that
// needs another environment changes these members, never the wiring. Large: always made with std::make_unique or as a
// member of a heap object.
class DeviceFixture {
  public:
    // The unit id bytes {1..8} give the serial number "4146384932".
    static constexpr platform::UnitId kUnitId{1, 2, 3, 4, 5, 6, 7, 8};
    static constexpr platform::LocalTime kStart{2025, 3, 21, 9, 5, 3};

    // The Device built and started on a fresh data folder.
    // The data files are saved as the journal policy says (the benchmark compares the ways of saving).
    explicit DeviceFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord(),
                           const platform::LocalTime& start = kStart, const core::JournalPolicy& journal = {});
    ~DeviceFixture();

    DeviceFixture(const DeviceFixture&) = delete;
    DeviceFixture& operator=(const DeviceFixture&) = delete;

    // A read as the handheld RF reader delivers it: source 12, one six-bit value per byte (encoding 4), the
    // data followed by a zero byte (at most 151 bytes kept).
    static tags::RawTagRead RfRead(const std::vector<std::uint8_t>& bytes, std::uint32_t readTime);

    // One read stamped with the clock's time, queued as the RF reader queues it and handled by one tick of
    // the program. False when the queue did not take it (the tick runs all the same).
    bool ReadAndTick(const std::vector<std::uint8_t>& bytes);

    program::Device& Device() { return *device_; }
    const program::Device& Device() const { return *device_; }
    program::DeviceEnvironment Environment();

    TempFolder dir;
    platform::ManualClock clock;
    ScriptedShell shell;
    // The inventory's dialogs, drawn through the scripted shell as a front end draws them.
    ui::ShellInventoryForms forms{shell};
    RecordingSound sound;
    RecordingPower power;
    platform::FixedUnitId unitId{kUnitId};
    platform::FixedHostIdentity hostIdentity{platform::HostIdentity{true, true, "HANDHELD1", "192.168.1.50"}};
    platform::SimulatedCompass compassDevice;
    platform::SimulatedRfid rfid{clock};
    platform::SimulatedScanner scanner;
    // The device events posted for the window; a test hands them to Device().Devices().HandleUiEvent.
    platform::UiEventQueue events;

  private:
    core::OptionsRecord options_;
    std::unique_ptr<program::Device> device_;
};

}  // namespace testsupport
