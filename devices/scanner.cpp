#include "devices/scanner.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/records/rail_vehicle_record.h"
#include "core/tables/rail_vehicles.h"
#include "core/text/text_helpers.h"

namespace devices {

namespace {

constexpr std::string_view kScannerDevice = "SCN1:";
constexpr std::uint32_t kScanBufferSize = 7095;
constexpr std::uint32_t kReadTimeoutMs = 10000;
constexpr std::uint32_t kStatusPresent = 27;  // a header larger than this carries the read status
constexpr std::uint32_t kOffsetPresent = 16;  // a smaller one has its label at the legacy offset
constexpr std::size_t kMostLabelBytes = 100;
constexpr std::size_t kLabelChars = 20;
constexpr int kLoadingBayEdition = 13;
constexpr int kSerialNumbersScreen = 3;
constexpr int kBarcodeScreen = 6;
// Field numbers of a translation: 1-11 are the vehicle's user fields (stored order = number - 1), 12 and
// 13 (Track, Spot) fill nothing.
constexpr int kLastUserFieldNumber = 11;
constexpr int kFirstUserListField = 3;  // User 1-7, Status and Consist have the user lists 0-8
// CustomerCode values for which ToForeground leaves the window order as it is.
constexpr int kKeepsForegroundEditions[] = {5, 10};

bool InTable(int index) { return index >= 0 && index < core::kRailVehicleCount; }

// The label of a completed read: at most 100 bytes from where the buffer says it starts, never past the
// buffer, ending at a zero byte, cut to 20 characters.
std::string LabelOf(const platform::ScanBuffer& buffer) {
    const platform::ScanBufferHeader& header = buffer.header;
    const std::size_t offset = header.structSize < kOffsetPresent ? platform::kScanLegacyDataOffset : header.dataOffset;
    // Tested before the length is worked out: with an offset past the end, the unsigned
    // subtraction below would wrap to a huge count.
    if (offset >= buffer.bytes.size()) return {};
    // The smallest of three limits wins: a stated length of 150 with 60 bytes left after the
    // offset gives 60, and with 500 left it gives 100. strnlen then needs no zero byte inside that
    // range.
    const std::size_t n =
        std::min({static_cast<std::size_t>(header.dataLength), kMostLabelBytes, buffer.bytes.size() - offset});
    const char* data = reinterpret_cast<const char*>(buffer.bytes.data() + offset);
    std::string label(data, strnlen(data, n));
    if (label.size() > kLabelChars) label.resize(kLabelChars);
    return label;
}

// The number a label starts with (its leading digits), or -1.
int LeadingNumber(std::string_view text) {
    int value = 0;
    // "12AB" gives 12, "A12" gives -1, and a number too large for an int gives -1 too, because
    // from_chars reports it as out of range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end != text.data() ? value : -1;
}

// Clears the whole field first, so a short label leaves no tail of a longer one, and keeps the
// last byte zero.
void SetBarcodeField(core::RailVehicleRecord& record, std::string_view text) {
    std::memset(record.barcode, 0, sizeof record.barcode);
    std::memcpy(record.barcode, text.data(), std::min(text.size(), sizeof record.barcode - 1));
}

}  // namespace

Scanner::Scanner(const Parts& parts) : parts_(parts) {}

Scanner::~Scanner() {
    if (status_.scannerInactive == 0) CloseScanner();
}

void Scanner::OpenScanner() {
    platform::ScannerApi& api = parts_.api;
    buffer_.reset();
    bool ok = api.Open(kScannerDevice, &handle_) == 0;
    ok = ok && api.Enable(handle_) == 0;
    if (ok) {
        buffer_ = api.AllocateBuffer(false, kScanBufferSize);
        ok = buffer_ != nullptr;
    }
    ok = ok && api.RegisterScanMessage(handle_, &parts_.window, platform::UiEventKind::ScannerRead) == 0;
    if (!ok) {
        // Undoing a failed open: the scanner is reported inactive and opened afresh by the next tick.
        if (buffer_) (void)api.DeallocateBuffer(std::move(buffer_));
        (void)api.Close(handle_);  // as above
        if (status_.scannerInactive == 0) parts_.diagnostics.WriteMaintLog("Scanner is not active");
        status_.scannerInactive = 1;
        parts_.shell.Repaint();
        return;
    }
    status_.scannerInactive = 0;
    parts_.diagnostics.WriteMaintLog("Scanner is active");
    if (ArmLabelRead()) (void)api.Disable(handle_);  // disarmed until the Enter key arms it
}

// Gives the driver a raw pointer to buffer_, so the buffer must stay in place while the read is
// armed. After false the scanner is closed, and callers must not use the handle or the buffer.
bool Scanner::ArmLabelRead() {
    if (parts_.api.ReadLabelMsg(handle_, buffer_.get(), &parts_.window, platform::UiEventKind::ScannerRead,
                                kReadTimeoutMs, nullptr) == 0) {
        return true;
    }
    parts_.diagnostics.WriteMaintLog("Scanner error");
    CloseScanner();
    return false;
}

void Scanner::CloseScanner() {
    platform::ScannerApi& api = parts_.api;
    core::Diagnostics& diagnostics = parts_.diagnostics;
    if (api.Flush(handle_) != 0) diagnostics.WriteMaintLog("Scanner flush error");
    if (api.Disable(handle_) != 0) diagnostics.WriteMaintLog("Scanner disable error");
    if (buffer_) (void)api.DeallocateBuffer(std::move(buffer_));  // the buffer is ours no more either way
    if (api.DeregisterScanMessage(handle_) != 0) diagnostics.WriteMaintLog("Scanner deregister error");
    if (api.Close(handle_) != 0) diagnostics.WriteMaintLog("Scanner close error");
    handle_ = 0;
    status_.scannerInactive = 1;
}

void Scanner::ScannerTick() {
    if (status_.scannerInactive == 1) OpenScanner();
}

void Scanner::ScannerTriggerDown() {
    if (status_.scanning == 1 || parts_.rfReader.RFReadState() == kReading) return;
    if (status_.scannerInactive == 1) {
        OpenScanner();
        if (status_.scannerInactive == 1) return;
    }
    status_.scanning = 1;
    parts_.diagnostics.DebugMessage("Scanner started", 0, 0);
    parts_.rfReader.EnableRFTrigger(RfReader::Trigger::Off);
    (void)parts_.api.Enable(handle_);  // a disabled scanner fails the soft trigger below, which is handled
    int pull = 1;
    if (parts_.api.SetSoftTrigger(handle_, &pull) == 0) {
        parts_.waker.WakeDevice();
        parts_.shell.Repaint();
        ToForeground();
    } else {
        parts_.diagnostics.WriteMaintLog("Could not trigger scanner");
        CloseScanner();
    }
}

void Scanner::ScannerTriggerUp() {
    status_.scanning = 0;
    int release = 0;
    // Releasing: a scanner that does not answer reports its fault at the next read, which closes it.
    (void)parts_.api.SetSoftTrigger(handle_, &release);
    (void)parts_.api.Disable(handle_);  // as above
    parts_.rfReader.EnableRFTrigger(RfReader::Trigger::On);
    parts_.shell.Repaint();
    ToForeground();
}

void Scanner::ScannerMessage() {
    if (!buffer_) return;
    if (parts_.rfReader.GetRFReaderStatus().triggerHeld == 1) {
        // No label while the RF trigger is held; the scanner is made ready for the next scan all the same.
        buffer_->header.dataLength = 0;
        // A failed arm has logged "Scanner error" and closed the scanner; the next tick reopens it.
        (void)parts_.api.Flush(handle_);
        (void)ArmLabelRead();  // as above
        return;
    }
    platform::ScanBufferHeader& header = buffer_->header;
    core::Diagnostics& diagnostics = parts_.diagnostics;
    if (header.structSize > kStatusPresent && header.status != 0) {
        switch (header.status) {
            case platform::kScanStatusTimeout:
                diagnostics.DebugMessage("Scanner read timeout", 0, 0);
                break;
            case platform::kScanStatusPending:
                // The read is still under way: its completion comes later.
                diagnostics.DebugMessage("Scanner read pending", 0, 0);
                return;
            case platform::kScanStatusCancelled:
                diagnostics.DebugMessage("Scanner read cancelled", 0, 0);
                break;
            case platform::kScanStatusFailed:
                diagnostics.DebugMessage("Scanner failed", 0, 0);
                diagnostics.WriteMaintLog("Scanner failed");
                CloseScanner();  // reopened within a second by ScannerTick
                return;
            default:
                break;
        }
        header.status = 0;
        (void)ArmLabelRead();  // a failed arm has closed the scanner; the next tick reopens it
        return;
    }
    if (header.dataLength == 0) return;
    const std::string label = LabelOf(*buffer_);
    diagnostics.WriteCommLog(core::kCommScanner, core::kCommReceived, label);
    NewBarcodeRead(label);
    if (!buffer_) return;  // a handler closed the scanner meanwhile
    header.dataLength = 0;
    (void)parts_.api.Flush(handle_);  // the new read below reports a scanner that fails
    // The completed read was the only one asked for: the next Enter press needs a new one. A failed arm has
    // closed the scanner; the next tick reopens it.
    (void)ArmLabelRead();
}

void Scanner::NewBarcodeRead(std::string_view text) {
    core::FunctionTrace trace(parts_.diagnostics, "NewBarcodeRead");
    text = text.substr(0, kLabelChars);
    parts_.waker.WakeDevice();
    parts_.sound.PlaySync(platform::kReadSound);

    if (parts_.options.CustomerCode == kLoadingBayEdition) {
        const int bay = LeadingNumber(text);
        if (bay >= 1 && bay <= 12) {
            if (site_ != nullptr) site_->SelectLoadingBay(bay);
            return;
        }
    }

    const core::RailVehicleRecord shown = parts_.vehicles.Displayed().GetDisplayedVehicle();
    lastBarcode_.used = 1;
    std::memset(lastBarcode_.text, 0, sizeof lastBarcode_.text);
    std::memcpy(lastBarcode_.text, text.data(), text.size());
    lastBarcode_.vehicleIndex = shown.inUse == 1 && InTable(shown.ownIndex) ? shown.ownIndex : -1;

    if (const std::optional<core::BarcodeTranslation> translation = parts_.barcodes.TranslateBarcode(text)) {
        FieldBarcode(text, *translation);
    } else {
        OtherLabel(text);
    }
}

void Scanner::FieldBarcode(std::string_view text, const core::BarcodeTranslation& translation) {
    core::RailVehicleRecord copy = parts_.vehicles.Displayed().GetDisplayedVehicle();
    const int number = translation.fieldNumber;
    if (number >= 1 && number <= kLastUserFieldNumber) {
        char(&field)[core::kUserFieldSize] = copy.fields[number - 1];
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    }
    parts_.diagnostics.WriteTagDataLog("BAR,\"" + std::string(text) + "\",\"" + translation.fieldName + "\",\"" +
                                       translation.value + "\" \r\n");
    if (lastBarcode_.vehicleIndex == -1) {
        parts_.shell.SetCurrentScreen(kBarcodeScreen);
        parts_.shell.Repaint();
        return;
    }
    parts_.vehicles.UpdateRailCarData(lastBarcode_.vehicleIndex, copy);
    SetBarcodeField(copy, text);
    parts_.vehicles.Displayed().SetDisplayedVehicle(copy, true);
    if (translation.value.empty()) return;
    if (number >= kFirstUserListField && number <= kLastUserFieldNumber) {
        parts_.memorized.AddMemorizedUser(number - kFirstUserListField, translation.value);
    } else if (number >= 1 && number < kFirstUserListField) {
        parts_.memorized.AddMemorizedMaint(number - 1, translation.value);
    }
}

void Scanner::OtherLabel(std::string_view text) {
    const int index = lastBarcode_.vehicleIndex;
    if (index == -1) {
        parts_.shell.SetCurrentScreen(kBarcodeScreen);
        parts_.shell.Repaint();
    } else {
        if (site_ != nullptr) site_->AddSerialNumber(text);
        core::RailVehicleRecord stored = parts_.vehicles.GetRailCarData(index);
        SetBarcodeField(stored, text);
        parts_.vehicles.UpdateRailCarData(index, stored);
        core::RailVehicleRecord shown = parts_.vehicles.Displayed().GetDisplayedVehicle();
        SetBarcodeField(shown, text);
        parts_.vehicles.Displayed().SetDisplayedVehicle(shown, true);
        parts_.shell.SetCurrentScreen(kSerialNumbersScreen);
        parts_.shell.Repaint();
    }
    parts_.diagnostics.WriteTagDataLog("BAR,\"" + std::string(text) + "\",\"\",\"\"\r\n");
}

void Scanner::ToForeground() {
    const int code = parts_.options.CustomerCode;
    if (std::find(std::begin(kKeepsForegroundEditions), std::end(kKeepsForegroundEditions), code) ==
        std::end(kKeepsForegroundEditions)) {
        parts_.shell.BringToForeground();
    }
}

}  // namespace devices
