#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/settings/barcode_translation.h"
#include "core/settings/memorized_lists.h"
#include "devices/rf_reader.h"
#include "platform/scanner_api.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/ui_events.h"

namespace core {
class RailVehicles;
}  // namespace core

namespace devices {

struct ScannerStatus {
    int scannerInactive = 1;  // 1 while the scanner is not open
    int scanning = 0;         // 1 from Enter key down until Enter key up
};

inline constexpr int kLastBarcodeTextSize = 23;  // a label of up to 20 characters

// The last label read.
struct LastBarcode {
    std::uint8_t used = 0;  // 1 once a label has been read
    int vehicleIndex = -1;  // the displayed vehicle when it was read, -1 when none was shown
    char text[kLastBarcodeTextSize] = {};
};

// What the site editions do with a label; plugged in by the wiring, none by default.
class BarcodeSitePort {
  public:
    virtual ~BarcodeSitePort() = default;
    // The loading-bay edition: a label that is a number from 1 to 12 chooses that loading bay.
    virtual void SelectLoadingBay(int bay) = 0;
    // A label that is not a field barcode, read while a vehicle is shown: one of its serial numbers.
    virtual void AddSerialNumber(std::string_view label) = 0;
};

// The handheld's barcode scanner. The clerk holds Enter to scan; the label is attached to the vehicle
// shown on the main screen: a field barcode (12 digits of the program's own layout) fills one of its user
// fields, any other label becomes one of its serial numbers. Every label goes to the tag data log as a
// "BAR" line and to the barcode screen. While a scan runs the RF reader's trigger is switched off; while
// the RF trigger is held, scan results are ignored.
//
// User-interface thread only (the scanner driver posts its completions to that thread). Every reference
// must outlive the object; the destructor closes an open scanner.
class Scanner final : public ScanProgress {
  public:
    struct Parts {
        platform::ScannerApi& api;
        platform::UiEventPoster& window;
        RfReader& rfReader;
        core::Diagnostics& diagnostics;
        core::BarcodeTexts& barcodes;
        core::MemorizedLists& memorized;
        core::RailVehicles& vehicles;
        platform::Shell& shell;
        platform::Sound& sound;
        core::DeviceWaker& waker;
        const core::OptionsRecord& options;
    };

    explicit Scanner(const Parts& parts);
    ~Scanner() override;

    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    void SetSitePort(BarcodeSitePort* port) { site_ = port; }

    // Opens the scanner, arms one label read and leaves the scanner disarmed until Enter.
    void OpenScanner();
    void CloseScanner();
    // On the scheduler's third tick, then every second: reopens a closed scanner.
    void ScannerTick();
    // Enter key down and up.
    void ScannerTriggerDown();
    void ScannerTriggerUp();
    // The scanner's completion event: a label read, a time-out or a failure.
    void ScannerMessage();
    // One label (also the path a label takes when it comes from elsewhere).
    void NewBarcodeRead(std::string_view text);

    ScannerStatus GetScannerStatus() const { return status_; }
    const LastBarcode& GetLastBarcode() const { return lastBarcode_; }
    bool ScanInProgress() const override { return status_.scanning == 1; }

  private:
    // Asks for the next label; "Scanner error" and the scanner closed when it cannot.
    bool ArmLabelRead();
    void FieldBarcode(std::string_view text, const core::BarcodeTranslation& translation);
    void OtherLabel(std::string_view text);
    void ToForeground();

    Parts parts_;
    BarcodeSitePort* site_ = nullptr;
    ScannerStatus status_;
    LastBarcode lastBarcode_;
    platform::ScannerHandle handle_ = 0;
    std::unique_ptr<platform::ScanBuffer> buffer_;
};

}  // namespace devices
