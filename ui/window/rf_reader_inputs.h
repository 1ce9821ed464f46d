#pragma once

#include <cstring>
#include <string>

#include "core/settings/settings.h"
#include "devices/rf_reader.h"
#include "devices/scanner.h"
#include "devices/vehicle_reader_link.h"
#include "ui/window/window_ports.h"

namespace ui {

// The handheld's inputs on its devices: the trigger keys and the read display come from the RF reader, the
// Enter key, the barcode screen's label and whether the barcode screen is offered from the scanner (none:
// no scanner), the About screen's vehicle reader line from the vehicle reader link and the setup's switch
// (none: no link). The GPS is not part of it and stays quiet. The devices and the settings must outlive the
// object. User-interface thread only.
class RfReaderInputs final : public HandheldInputs {
  public:
    explicit RfReaderInputs(devices::RfReader& reader, devices::Scanner* scanner = nullptr,
                            const devices::VehicleReaderLink* vehicleReader = nullptr,
                            const core::Settings* settings = nullptr)
        : reader_(reader), scanner_(scanner), vehicleReader_(vehicleReader), settings_(settings) {}

    void TriggerDown() override { reader_.RFTriggerDown(); }
    void TriggerUp() override { reader_.RFTriggerUp(); }
    void ScannerDown() override {
        if (scanner_) scanner_->ScannerTriggerDown();
    }
    void ScannerUp() override {
        if (scanner_) scanner_->ScannerTriggerUp();
    }
    ReadDisplay ReadState() const override {
        switch (reader_.RFReadState()) {
            case devices::kReading:
                return ReadDisplay::Reading;
            case devices::kReadNoTag:
            case devices::kReadNoTagRearmed:
                return ReadDisplay::NoTag;
            default:
                return ReadDisplay::None;
        }
    }
    void EndReadDisplay() override { reader_.EndReadDisplay(); }
    bool ScannerOpen() const override { return scanner_ && scanner_->GetScannerStatus().scannerInactive == 0; }
    BarcodeView LastBarcode() const override {
        if (!scanner_) return {};
        const devices::LastBarcode& last = scanner_->GetLastBarcode();
        return BarcodeView{last.used == 1, last.vehicleIndex,
                           std::string(last.text, strnlen(last.text, devices::kLastBarcodeTextSize - 1))};
    }
    VehicleReaderView VehicleReader() const override {
        if (!vehicleReader_ || !settings_) return {};
        const devices::VehicleReaderStatus status = vehicleReader_->GetReaderStatus(0);
        return VehicleReaderView{settings_->GetSetupRecord().VehicleReaderEnabled == 1, status.linkState,
                                 status.portFailed == 1};
    }
    devices::GpsStatus Gps() const override { return devices::GpsState().GetGpsStatus(); }

  private:
    devices::RfReader& reader_;
    devices::Scanner* scanner_;
    const devices::VehicleReaderLink* vehicleReader_;
    const core::Settings* settings_;
};

}  // namespace ui
