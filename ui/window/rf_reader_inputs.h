#pragma once

#include <cstring>
#include <string>

#include "devices/rf_reader.h"
#include "devices/scanner.h"
#include "ui/window/window_ports.h"

namespace ui {

// The handheld's inputs on its devices: the trigger keys and the read display come from the RF reader, the
// Enter key, the barcode screen's label and whether the barcode screen is offered from the scanner (none:
// no scanner). The vehicle reader link and the GPS are not part of it and stay quiet. The devices must outlive
// the object. User-interface thread only.
class RfReaderInputs final : public HandheldInputs {
  public:
    explicit RfReaderInputs(devices::RfReader& reader, devices::Scanner* scanner = nullptr)
        : reader_(reader), scanner_(scanner) {}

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
    VehicleReaderView VehicleReader() const override { return {}; }
    devices::GpsStatus Gps() const override { return devices::GpsState().GetGpsStatus(); }

  private:
    devices::RfReader& reader_;
    devices::Scanner* scanner_;
};

}  // namespace ui
