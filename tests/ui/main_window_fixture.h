#pragma once

// The real main window on the program's Device: a temp data folder, the manual clock, the Qt shell, and a
// handheld whose read display and trigger the test sets (the handheld's RF reader itself is tested with its
// own simulator in the device tests).

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_identity.h"
#include "platform/manual_clock.h"
#include "platform/simulated_compass.h"
#include "platform/simulated_rfid.h"
#include "platform/simulated_scanner.h"
#include "platform/ui_events.h"
#include "platform/unit_id.h"
#include "program/device.h"
#include "tests/support/recording_power.h"
#include "tests/support/recording_sound.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/qt_application.h"
#include "ui/dialogs/inventory_forms.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_shell.h"

namespace uitest {

// A handheld whose trigger presses are counted and whose read display the test sets; a tap ends it.
class TestHandheld final : public ui::HandheldInputs {
  public:
    void TriggerDown() override { ++triggerDowns; }
    void TriggerUp() override { ++triggerUps; }
    void ScannerDown() override { ++scannerDowns; }
    void ScannerUp() override {}
    ui::ReadDisplay ReadState() const override { return readDisplay; }
    void EndReadDisplay() override { readDisplay = ui::ReadDisplay::None; }
    bool ScannerOpen() const override { return scannerOpen; }
    ui::BarcodeView LastBarcode() const override { return {}; }
    ui::VehicleReaderView VehicleReader() const override { return {}; }
    devices::GpsStatus Gps() const override { return devices::GpsState().GetGpsStatus(); }

    ui::ReadDisplay readDisplay = ui::ReadDisplay::None;
    bool scannerOpen = false;
    int triggerDowns = 0;
    int triggerUps = 0;
    int scannerDowns = 0;
};

struct WindowFixture {
    // inputs: the handheld the window gets, made once the Device exists (null: the test's handheld).
    using MakeInputs = std::function<ui::HandheldInputs*(program::Device&)>;
    explicit WindowFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord(), int scale = 2,
                           MakeInputs makeInputs = nullptr)
        : app(QtApplication()), clock(platform::LocalTime{2025, 3, 21, 9, 5, 3}), shell(nullptr, scale) {
        device = std::make_unique<program::Device>(
            program::DeviceEnvironment{clock, shell, sound, power, unitId, hostIdentity, compassDevice, rfid, scanner,
                                       events, forms},
            program::DeviceConfig{dir.Path(), options});
        device->Start();
        ui::HandheldInputs* inputs = makeInputs ? makeInputs(*device) : &handheld;
        window = std::make_unique<ui::MainWindow>(*device, *inputs, shell, scale, [this] { device->Tick(); });
        shell.SetOwner(window.get());
        window->show();
        // Taps answer the buttons of the last paint: the window must have been painted once.
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    ~WindowFixture() {
        shell.ShutDown();
        shell.EndCommand();
        window.reset();
    }

    // A tap at client pixel (x, y), through the real widget at the window's scale.
    void TapAt(int x, int y);
    int Screen() const { return device->Shell().CurrentScreen(); }
    std::vector<std::string> ScreenTexts() { return window->Logic().Paint().Texts(); }

    QApplication& app;
    testsupport::TempFolder dir;
    platform::ManualClock clock;
    ui::QtShell shell;
    ui::ShellInventoryForms forms{shell};
    testsupport::RecordingSound sound;
    testsupport::RecordingPower power;
    platform::FixedUnitId unitId{platform::UnitId{1, 2, 3, 4, 5, 6, 7, 8}};
    platform::FixedHostIdentity hostIdentity{platform::HostIdentity{true, true, "HANDHELD1", "192.168.1.50"}};
    platform::SimulatedCompass compassDevice;
    platform::SimulatedRfid rfid{clock};
    platform::SimulatedScanner scanner;
    platform::UiEventQueue events;
    TestHandheld handheld;
    std::unique_ptr<program::Device> device;
    std::unique_ptr<ui::MainWindow> window;
};

}  // namespace uitest
