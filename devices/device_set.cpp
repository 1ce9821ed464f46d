#include "devices/device_set.h"

#include <chrono>
#include <thread>

#include "core/settings/maker_accounts.h"

namespace devices {

namespace {

constexpr char kVehicleReaderPort[] = "COM2:";
constexpr auto kMostCatchUp = std::chrono::seconds(2);
constexpr int kReplyWaitMs = 50;

// Polls in real time, testing the condition before the first sleep. Running out of time is not
// reported to the caller.
template <typename Condition>
void WaitUntil(Condition condition, std::chrono::steady_clock::time_point end) {
    while (!condition() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace

DeviceSet::DeviceSet(const Parts& parts)
    : parts_(parts),
      lines_(parts.diagnostics),
      rfReader_({parts.rfid, parts.events, parts.rawReads, parts.diagnostics, parts.clock, parts.waker, parts.shell,
                 parts.options}),
      scanner_({parts.scanner, parts.events, rfReader_, parts.diagnostics, parts.settings.Barcodes(),
                parts.settings.Memorized(), parts.vehicles, parts.shell, parts.sound, parts.waker, parts.options}),
      vehicleReader_({lines_, parts.diagnostics, parts.settings, parts.clock, parts.waker, parts.shell, parts.options,
                      parts.formats, parts.decoder, parts.vehicleReaderTags,
                      core::SerialDevicePath(parts.settings.GetMakerAccounts(), kVehicleReaderPort)}) {
    rfReader_.AttachScanner(&scanner_);
}

DeviceSet::~DeviceSet() { Close(); }

bool DeviceSet::Idle() const {
    const RFReaderStatus rf = rfReader_.GetRFReaderStatus();
    // The read state turns idle with the first queued tag, while the thread may still be handling
    // further ones; hence the extra question whether the cycle has settled.
    if (rfReader_.RFReadState() != kReadIdle || rf.triggerHeld == 1 || !rfReader_.CycleSettled()) return false;
    if (scanner_.ScanInProgress()) return false;
    return !vehicleReader_.Enabled();
}

void DeviceSet::CatchUp() {
    // One deadline serves both polling waits, so they share the two seconds.
    const auto end = std::chrono::steady_clock::now() + kMostCatchUp;
    WaitUntil([this] { return rfReader_.ThreadWaiting() && !parts_.clock.WaitsDue(); }, end);
    if (!vehicleReader_.Enabled() || !vehicleReader_.AwaitingReply()) return;
    // The reader's reply gets a little real time to come and be cut into lines.
    if (vehicleReader_.WaitForBytesReceived(vehicleReader_.BytesReceived(), kReplyWaitMs)) {
        WaitUntil([this] { return vehicleReader_.Activity() != ReceiveActivity::Cutting; }, end);
    }
}

void DeviceSet::HandleUiEvent(const platform::UiEvent& event) {
    switch (event.kind) {
        case platform::UiEventKind::RfTrigger:
            // Only the low half counts: 0x00030001 is a press, and a low half other than 1 is a
            // release.
            if ((event.param1 & 0xFFFF) == 1) {
                rfReader_.RFTriggerDown();
            } else {
                rfReader_.RFTriggerUp();
            }
            return;
        case platform::UiEventKind::ScannerRead:
            scanner_.ScannerMessage();
            return;
    }
}

// True means that the key belongs to a device, not that a read began: the reader ignores a press
// while its trigger is already held.
bool DeviceSet::KeyDown(int virtualKey) {
    if (virtualKey == kKeyF13 || virtualKey == kKeyF15) {
        rfReader_.RFTriggerDown();
        return true;
    }
    if (virtualKey == kKeyEnter) {
        scanner_.ScannerTriggerDown();
        return true;
    }
    return false;
}

bool DeviceSet::KeyUp(int virtualKey) {
    if (virtualKey == kKeyF13 || virtualKey == kKeyF15) {
        rfReader_.RFTriggerUp();
        return true;
    }
    if (virtualKey == kKeyEnter) {
        scanner_.ScannerTriggerUp();
        return true;
    }
    return false;
}

void DeviceSet::SetVehicleReaderEnabled(bool enabled) {
    if (enabled) {
        vehicleReader_.StartVehicleReaderLink();
    } else {
        vehicleReader_.CloseVehicleReaderPort();
    }
}

void DeviceSet::Close() {
    if (closed_) return;
    // The destructor calls Close again after an explicit quit, and the flag makes that second call
    // harmless. The RF reader's thread keeps running until the reader itself is destroyed.
    closed_ = true;
    if (vehicleReader_.Enabled()) vehicleReader_.CloseVehicleReaderPort();
    if (rfReader_.GetRFReaderStatus().readerInactive == 0) rfReader_.CloseRFReader();
    if (scanner_.GetScannerStatus().scannerInactive == 0) scanner_.CloseScanner();
}

}  // namespace devices
