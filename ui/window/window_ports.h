#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "devices/gps_status.h"
#include "ui/screens/screen_sources.h"
#include "ui/window/popup_menus.h"

namespace ui {

// The handheld's devices as the main window uses them: the trigger and the scanner's Enter key, and what the
// screens show of the devices. A front end without a device gives what the device shows when absent.
// User-interface thread only.
class HandheldInputs {
  public:
    virtual ~HandheldInputs() = default;

    virtual void TriggerDown() = 0;
    virtual void TriggerUp() = 0;
    virtual void ScannerDown() = 0;
    virtual void ScannerUp() = 0;

    // The read display of the RF reader ("Reading Tag", "No Tag Read" or none) and its end by a tap.
    virtual ReadDisplay ReadState() const = 0;
    virtual void EndReadDisplay() = 0;
    // True while the barcode scanner is open (the barcode screen is offered).
    virtual bool ScannerOpen() const = 0;
    virtual BarcodeView LastBarcode() const = 0;
    // The vehicle reader link (linkState, portFailed); the caller knows whether it is enabled.
    virtual VehicleReaderView VehicleReader() const = 0;
    virtual devices::GpsStatus Gps() const = 0;
};

// What the window logic asks of the window itself. User-interface thread only.
class WindowPorts {
  public:
    virtual ~WindowPorts() = default;

    // Shows the pop-up menu at its place on the screen and returns the id chosen, 0 for none. Items that
    // this program cannot run yet are shown greyed (available[i] false).
    virtual int ShowPopupMenu(const std::vector<PopupItem>& items, const std::vector<bool>& available) = 0;
    // Opens a file with the desktop's viewer; false with the error's code and text when it cannot.
    virtual bool OpenWithViewer(const std::filesystem::path& file, std::string& code, std::string& text) = 0;
    // The program has ended: the window closes.
    virtual void ProgramEnded() = 0;
    // The "Lock Setup Parameters" item is enabled or greyed.
    virtual void EnableLockItem(bool enabled) = 0;
};

// A handheld without its devices: nothing reads, nothing is scanned, the vehicle reader says nothing.
class NoHandheldInputs final : public HandheldInputs {
  public:
    void TriggerDown() override {}
    void TriggerUp() override {}
    void ScannerDown() override {}
    void ScannerUp() override {}
    ReadDisplay ReadState() const override { return ReadDisplay::None; }
    void EndReadDisplay() override {}
    bool ScannerOpen() const override { return false; }
    BarcodeView LastBarcode() const override { return {}; }
    VehicleReaderView VehicleReader() const override { return {}; }
    devices::GpsStatus Gps() const override { return devices::GpsState().GetGpsStatus(); }
};

}  // namespace ui
