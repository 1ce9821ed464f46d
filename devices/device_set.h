#pragma once

#include <memory>
#include <string>

#include "comm/scheduler_ports.h"
#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/queues/line_queues.h"
#include "core/records/options_record.h"
#include "core/settings/settings.h"
#include "devices/rf_reader.h"
#include "devices/scanner.h"
#include "devices/vehicle_reader_link.h"
#include "inventory/vehicle_reader_port.h"
#include "platform/clock.h"
#include "platform/rfid_api.h"
#include "platform/scanner_api.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/ui_events.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"

namespace core {
class RailVehicles;
}  // namespace core

namespace devices {

// Virtual keys of the handheld's keyboard that drive the devices.
inline constexpr int kKeyEnter = 0x0D;  // the barcode scanner
inline constexpr int kKeyF13 = 0x7C;    // the RF reader's trigger
inline constexpr int kKeyF15 = 0x7E;

// The handheld's devices as the program drives them: the RF reader, the barcode scanner and the link to
// the vehicle-mounted reader ("COM2:", whose device path the maker accounts file chooses), started and
// ticked by the scheduler through its device port, and told of the window events and keys that concern
// them. User-interface thread only (the devices' own threads keep to their parts); every reference must
// outlive the object, which closes the devices as it goes.
class DeviceSet final : public comm::DevicePort {
  public:
    struct Parts {
        platform::RfidApi& rfid;
        platform::ScannerApi& scanner;
        platform::UiEventPoster& events;
        tags::RawReadQueue& rawReads;
        core::Diagnostics& diagnostics;
        const platform::Clock& clock;
        core::DeviceWaker& waker;
        platform::Shell& shell;
        platform::Sound& sound;
        const core::OptionsRecord& options;
        core::Settings& settings;
        core::RailVehicles& vehicles;
        const tags::TagFormatTable& formats;
        const tags::TagDecoder& decoder;
        inventory::VehicleReaderTagHandlers& vehicleReaderTags;
    };

    explicit DeviceSet(const Parts& parts);
    ~DeviceSet() override;

    DeviceSet(const DeviceSet&) = delete;
    DeviceSet& operator=(const DeviceSet&) = delete;

    // ---- the scheduler's device port ----
    void StartRFReader() override { rfReader_.StartRFReader(); }
    void StartVehicleReaderLink() override { vehicleReader_.StartVehicleReaderLink(); }
    void ScannerTick() override { scanner_.ScannerTick(); }
    void VehicleReaderTick() override { vehicleReader_.VehicleReaderTick(); }
    void RFReaderTick() override { rfReader_.RFReaderTick(); }
    // No read cycle, no scan and no vehicle reader link running: nothing happens until a trigger or key.
    bool Idle() const override;
    bool ScannerClosed() const override { return scanner_.GetScannerStatus().scannerInactive == 1; }
    // The RF reader's thread until it waits (for the trigger, an inventory or a pause), and a reply the
    // vehicle reader owes, for up to 50 ms of real time.
    void CatchUp() override;

    // ---- the main window's share ----
    // A device event posted to the user-interface thread: the RF trigger (first parameter's low 16 bits 1:
    // pressed) and the scanner's completed read.
    void HandleUiEvent(const platform::UiEvent& event);
    // F13 and F15 press and release the RF trigger, Enter the scanner's. False for any other key.
    bool KeyDown(int virtualKey);
    bool KeyUp(int virtualKey);
    // The vehicle reader switched on or off in its setup: on starts the link, off closes its port.
    void SetVehicleReaderEnabled(bool enabled);
    // The program's quit: the vehicle reader's port (when the link is on), the RF reader and the scanner
    // are closed. Later calls do nothing.
    void Close();

    RfReader& RFReader() { return rfReader_; }
    Scanner& BarcodeScanner() { return scanner_; }
    VehicleReaderLink& VehicleReader() { return vehicleReader_; }
    core::VehicleReaderLineQueue& VehicleReaderLines() { return lines_; }

  private:
    Parts parts_;
    core::VehicleReaderLineQueue lines_;
    RfReader rfReader_;
    Scanner scanner_;
    VehicleReaderLink vehicleReader_;
    bool closed_ = false;
};

}  // namespace devices
