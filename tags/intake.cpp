#include "tags/intake.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tags/rail_line.h"

namespace tags {

namespace {

// Customer codes of the site editions that take every read themselves.
constexpr int kValveEdition = 12;
constexpr int kLoadingBayEdition = 13;
constexpr int kStationEdition = 15;
constexpr int kSaraEdition = 8;

constexpr int kFormatCodeStandard = 51;  // '3'
constexpr int kFormatCodeDynamic1 = 36;  // '$'
constexpr int kFormatCodeDynamic2 = 37;  // '%'

}  // namespace

bool IsVehicleTag(const core::DecodedTagRecord& tag, int customerCode) {
    const int code = tag.formatCode;
    const int group = tag.equipmentGroup;
    const bool vehicleFormat =
        code == kFormatCodeStandard || code == kFormatCodeDynamic1 || code == kFormatCodeDynamic2;
    if (vehicleFormat && (group == kGroupLocomotive || group == kGroupRailcar)) return true;
    if (group == kGroupNonRevenue) return true;
    return customerCode == kSaraEdition && group == kGroupSite;
}

Intake::Intake(RawReadQueue& queue, const TagFormatTable& formats, const TagDecoder& decoder,
               core::Diagnostics& diagnostics, const platform::Clock& clock, const core::OptionsRecord& options,
               core::DeviceWaker& waker, TagHandlers& handlers, TagForwarders& forwarders)
    : queue_(queue),
      formats_(formats),
      decoder_(decoder),
      diagnostics_(diagnostics),
      clock_(clock),
      options_(options),
      waker_(waker),
      handlers_(handlers),
      forwarders_(forwarders) {}

void Intake::CommExec() {
    core::FunctionTrace trace(diagnostics_, "CommExec");
    if (queue_.Empty()) return;  // the every-tick path: no clock read, no log line, no wake-up

    const std::uint32_t tagReadTime = platform::LocalStamp32(clock_);
    const int customerCode = options_.CustomerCode;

    for (int handled = 0; handled < kRawReadSlots; ++handled) {
        const int slot = queue_.FindNextMessageRFComm();
        if (slot == -1) break;
        HandleRead(slot, customerCode, tagReadTime);
        queue_.RemoveMessageRFComm(slot);
    }
}

void Intake::HandleRead(int slot, int customerCode, std::uint32_t tagReadTime) {
    RawTagRead raw = queue_.GetMessageQueRFComm(slot);
    // The data is followed by a zero byte; the handlers read it as text, so a reader that filled all 152
    // bytes must not send them reading past the record.
    raw.data[kRawReadDataSize - 1] = 0;

    // A reader may report any length; the decoder must never look past the read's data.
    const int length = std::clamp<int>(raw.length, 0, kRawReadDataSize);
    // A track or spot tag recognised from its raw text need not come back with the record filled: start
    // from a clean record so that nothing of the previous read is ever taken for this one.
    core::DecodedTagRecord tag{};
    const int result = decoder_.DecodeTagData(raw.data, tag, raw.encoding, length);
    std::memcpy(tag.rawData, raw.data, core::kTagRawDataSize);

    if (result < core::kKindTrackTag) {
        diagnostics_.WriteTagDataLog(BuildRailLine(formats_, tag));
        forwarders_.ForwardBluetoothTag(tag);
        forwarders_.ForwardNetworkTag(tag);
    }

    waker_.WakeDevice();
    Dispatch(TagRead{raw, tag, tagReadTime, result}, customerCode);
}

void Intake::Dispatch(const TagRead& read, int customerCode) {
    switch (customerCode) {
        case kValveEdition:
        case kLoadingBayEdition:
        case kStationEdition:
            if (read.tag.formatCode == kFormatCodeStandard) {
                handlers_.SiteVehicleTagRead(customerCode, read);
            } else {
                handlers_.SiteOtherTagRead(customerCode, read);
            }
            return;
        default:
            break;
    }
    if (read.result == core::kKindTrackTag || read.result == core::kKindSpotTag) {
        handlers_.NewNotCarTagRead(read);
    } else if (read.result == core::kKindTransponderTag) {
        // The rewritten tag is the transponder display's; nothing after the dispatch reads the tag.
        handlers_.NewTTCTagRead(read);
    } else if (IsVehicleTag(read.tag, customerCode)) {
        handlers_.NewCarTagRead(read);
    } else {
        handlers_.NewNotCarTagRead(read);
    }
}

}  // namespace tags
