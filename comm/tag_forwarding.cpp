#include "comm/tag_forwarding.h"

#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "platform/files.h"
#include "reports/report_text.h"
#include "tags/rail_line.h"

namespace comm {

// The formats go to Printf with a fixed argument list, so a changed text must keep its conversions
// in the order noted beside each field.
struct TagChannel {
    const char* question;
    const char* caption;
    const char* lineFormat;  // month, day, year, hour, minute, message number, tag message line
    const char* fileFormat;  // message number
    const char* openError;   // file name
    int messageType;
};

namespace {

// Keeps the number within the four digits that %04d pads to; the highest one used is 9999.
constexpr int kCounterLimit = 10000;

const TagChannel kBluetooth{
    "Do you want to send the AEI tag data to a Bluetooth paired device?",
    "Bluetooth AEI Tag Transmit",
    "%02d/%02d/%02d %02d:%02d,%04d,%s",
    "BTTag %04d.txt",
    "Could not open Bluetooth text file \"%s\"",
    core::kMessageBluetoothTag,
};

const TagChannel kNetwork{
    "Do you want to send the AEI tag data to a device on the network?",
    "Network AEI Tag Transmit",
    "%02d/%02d/%02d %02d:%02d, %04d %s",
    "TCPIPTag %04d.txt",
    "Could not open TCP/IP Tag text file \"%s\"",
    core::kMessageNetworkTag,
};

// A counter read from a damaged option file starts again at 0 rather than naming a file "BTTag -001.txt".
int MessageNumberOf(std::int32_t counter) { return counter >= 0 && counter < kCounterLimit ? counter : 0; }
// After 41 comes 42; after 9999 the sum reaches 10000 and the count starts again at 0.
int NextMessageNumber(int n) { return n + 1 >= kCounterLimit ? 0 : n + 1; }

}  // namespace

TagForwarding::TagForwarding(const Parts& parts) : parts_(parts) {}

bool TagForwarding::MayForward(const TagChannel& channel, ForwardPrompt prompt, std::uint8_t automatic) {
    if (prompt == ForwardPrompt::Forced || automatic != 0) return true;
    return parts_.shell.MessageBox(channel.question, channel.caption, platform::BoxButtons::YesNo,
                                   platform::BoxIcon::Question) == platform::BoxResult::Yes;
}

bool TagForwarding::WriteMessageFile(const TagChannel& channel, const core::DecodedTagRecord& tag, int n) {
    const platform::LocalTime now = parts_.clock.NowLocal();
    const std::string fileName = reports::Printf(channel.fileFormat, n);
    const std::string line = reports::Printf(channel.lineFormat, now.month, now.day, now.year, now.hour, now.minute, n,
                                             tags::BuildTagMessageLine(parts_.formats, tag).c_str());
    // A file of that name left from an earlier round of the counter is replaced whole.
    if (!platform::WriteFileAtomically(parts_.folder.PathOf(fileName), line)) {
        // The caller stops on false, so the counter stays put and the next read tries the same
        // number again.
        parts_.diagnostics.WriteMaintLog(reports::Printf(channel.openError, fileName.c_str()));
        return false;
    }
    return true;
}

void TagForwarding::Queue(const TagChannel& channel, int n) {
    core::OutputMessage message = core::EmptyOutputMessage();
    message.messageType = channel.messageType;
    message.creationTime = platform::LocalStamp32(parts_.clock);
    const std::string fileName = reports::Printf(channel.fileFormat, n);
    core::SetText(message.sourceFileName, fileName.c_str());
    message.trackIndex = n;  // tag messages belong to no track: the field carries the message number
    message.messageNumber = -1;
    if (!parts_.queue.AddOutMessage(message)) {
        parts_.diagnostics.WriteMaintLog(
            reports::Printf("Output queue full - tag message \"%s\" not queued", fileName.c_str()));
    }
}

void TagForwarding::ForwardTagBluetooth(const core::DecodedTagRecord& tag, ForwardPrompt prompt) {
    const core::BluetoothTagSetup asked = parts_.settings.GetBluetoothTagSetup();
    if (asked.enabled == 0 || !MayForward(kBluetooth, prompt, asked.automaticTransmission)) return;
    // The question may have waited while other work ran: take the counter as it is now.
    core::BluetoothTagSetup setup = parts_.settings.GetBluetoothTagSetup();
    const int n = MessageNumberOf(setup.messageCounter);
    if (!WriteMessageFile(kBluetooth, tag, n)) return;
    setup.messageCounter = NextMessageNumber(n);
    parts_.settings.UpdateBluetoothTagSetup(setup);
    parts_.storeFiles.SaveOptionFile();
    Queue(kBluetooth, n);
}

void TagForwarding::ForwardTagNetwork(const core::DecodedTagRecord& tag, ForwardPrompt prompt) {
    const core::NetworkTagSetup asked = parts_.settings.GetNetworkTagSetup();
    if (asked.enabled == 0 || !MayForward(kNetwork, prompt, asked.automaticTransmission)) return;
    core::NetworkTagSetup setup = parts_.settings.GetNetworkTagSetup();
    const int n = MessageNumberOf(setup.messageCounter);
    if (!WriteMessageFile(kNetwork, tag, n)) return;
    setup.messageCounter = NextMessageNumber(n);
    parts_.settings.UpdateNetworkTagSetup(setup);
    parts_.storeFiles.SaveOptionFile();
    Queue(kNetwork, n);
}

}  // namespace comm
