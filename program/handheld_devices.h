#pragma once

#include <memory>

#include "comm/scheduler_ports.h"
#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "platform/clock.h"
#include "program/simulated_handheld_reader.h"
#include "tags/raw_read_queue.h"

namespace program {

// The devices of the program as the scheduler drives them: for now the simulated handheld RF reader, whose
// thread is started at the third tick as the device's reader is. The reader has nothing to do on its ticks
// (it reads only when the trigger is pulled); the vehicle reader link and the scanner are not part of this
// program yet, so their starts and ticks find nothing to run. Main thread; the parts must outlive it.
class HandheldDevices final : public comm::DevicePort {
  public:
    HandheldDevices(tags::RawReadQueue& rawReads, core::Diagnostics& diagnostics, const platform::Clock& clock,
                    core::DeviceWaker& waker)
        : rawReads_(rawReads), diagnostics_(diagnostics), clock_(clock), waker_(waker) {}

    void StartRFReader() override {
        if (!reader_) reader_ = std::make_unique<SimulatedHandheldReader>(rawReads_, diagnostics_, clock_, waker_);
    }
    void StartVehicleReaderLink() override {}
    void ScannerTick() override {}
    void VehicleReaderTick() override {}
    void RFReaderTick() override {}
    bool Idle() const override { return true; }

    // The running reader, null before the third tick.
    SimulatedHandheldReader* Reader() { return reader_.get(); }
    // Stops the reader thread (the program's end).
    void Close() {
        if (reader_) reader_->Close();
    }

  private:
    tags::RawReadQueue& rawReads_;
    core::Diagnostics& diagnostics_;
    const platform::Clock& clock_;
    core::DeviceWaker& waker_;
    std::unique_ptr<SimulatedHandheldReader> reader_;
};

}  // namespace program
