#pragma once

#include "devices/rf_reader.h"
#include "ui/window/window_ports.h"

namespace ui {

// The handheld's inputs on its RF reader: the trigger keys and the read display come from the reader; the
// scanner, the vehicle reader link and the GPS are not part of it and stay quiet. The reader must outlive
// the object. User-interface thread only.
class RfReaderInputs final : public HandheldInputs {
  public:
    explicit RfReaderInputs(devices::RfReader& reader) : reader_(reader) {}

    void TriggerDown() override { reader_.RFTriggerDown(); }
    void TriggerUp() override { reader_.RFTriggerUp(); }
    void ScannerDown() override {}
    void ScannerUp() override {}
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
    bool ScannerOpen() const override { return false; }
    BarcodeView LastBarcode() const override { return {}; }
    VehicleReaderView VehicleReader() const override { return {}; }
    devices::GpsStatus Gps() const override { return devices::GpsState().GetGpsStatus(); }

  private:
    devices::RfReader& reader_;
};

}  // namespace ui
