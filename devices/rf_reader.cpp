#include "devices/rf_reader.h"

#include <algorithm>
#include <cstring>

#include "tags/tag_decoder.h"

namespace devices {

namespace {

constexpr int kSourceRfReader = 12;
constexpr int kMaxKeptBytes = tags::kRawReadDataSize - 1;  // room for the zero byte
constexpr int kLoggedBytes = 20;
constexpr std::size_t kLogTextSize = 604;  // the status text keeps up to 603 characters
constexpr std::uint32_t kIdlePollMs = 100;
// At rest (the power found low) nothing is left to lower before a cycle raises it: the idle wait then lasts
// until the trigger, looking again once a minute, so that an idle program's reader thread stays asleep.
constexpr std::uint32_t kRestPollMs = 60000;
constexpr std::uint32_t kPauseAfterTagMs = 30;
constexpr std::uint32_t kAllTriggerEvents = 0xFFFF;
constexpr int kPowerLow = 0;
constexpr int kPowerAfterInventory = 1;
// The editions that keep their own window in front.
constexpr int kKeepsForegroundEditions[] = {5, 10};

// " XX" for each of the first 20 bytes of the work buffer: the tag's bytes, a zero byte, zeros beyond.
std::string HexLogLine(const platform::RfidTagEntry& tag) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    for (int i = 0; i < kLoggedBytes; ++i) {
        // Positions past the tag's bytes read as zero, so the line always has 60 characters; a
        // byte 0x3A becomes " 3A".
        const std::uint8_t b = i < tag.byteCount ? tag.bytes[i] : 0;
        line += ' ';
        line += kHex[b >> 4];
        line += kHex[b & 15];
    }
    return line;
}

}  // namespace

RfReader::RfReader(const Parts& parts) : parts_(parts), inventory_(std::make_unique<platform::RfidInventory>()) {}

RfReader::~RfReader() {
    // Closing the reader ends an inventory in progress; then the thread sees the stop at its next step.
    if (handle_.load() != 0) CloseRFReader();
    // The flag is set before the wake, so that the woken thread finds it and leaves. The join then
    // keeps the object alive until the thread no longer uses it.
    stop_ = true;
    parts_.clock.WakeWaiters();
    if (thread_.joinable()) thread_.join();
}

void RfReader::StartRFReader() {
    // The thread is started even when the open failed, so a later call returns here and does not
    // try the open again.
    if (thread_.joinable()) return;
    handle_ = 0;
    OpenRFReader();
    thread_ = std::thread([this] { RFReaderThread(); });
    threadId_ = thread_.get_id();
    parts_.waker.WakeDevice();
    parts_.shell.BringToForeground();
    parts_.shell.Repaint();
}

void RfReader::OpenRFReader() {
    platform::RfidApi& api = parts_.api;
    platform::RfidHandle handle = 0;
    handle_ = 0;
    bool failed = api.Open(&handle) != 0;
    platform::RfidReaderDescription description{};
    if (!failed) {
        platform::RfidSearchHandle search = 0;
        const int found = api.FindFirst(handle, &description, &search);
        // The search is over either way; the handle stays usable whatever the device says of its search.
        (void)api.FindClose(handle, search);
        if (found != 0) {
            (void)api.Close(&handle);  // no reader: the handle is given up, and the next open starts afresh
            failed = true;
        }
    }
    if (!failed && api.OpenReader(handle, description.words[1]) != 0) {
        (void)api.Close(&handle);  // the reader is reported inactive whatever the close gives
        if (readerInactive_.load() == 0) LogRFStatus("RF reader is not active");
        readerInactive_ = 1;
        parts_.shell.Repaint();
        return;
    }
    if (failed) {
        // Closing after a failed open: the reader is reported inactive whatever the device answers.
        (void)api.CloseReader(handle);
        (void)api.Close(&handle);  // as above
        if (readerInactive_.load() == 0) LogRFStatus("RF reader is not active");
        readerInactive_ = 1;
        parts_.shell.Repaint();
        return;
    }
    handle_ = handle;
    EnableRFTrigger(Trigger::On);
    readerInactive_ = 0;
    LogRFStatus("RF reader is active");
    parts_.shell.Repaint();
}

void RfReader::CloseRFReader() {
    platform::RfidApi& api = parts_.api;
    platform::RfidHandle handle = handle_.load();
    // Shutting the reader down: it is marked inactive whatever the device answers, and the next open starts
    // from a new handle.
    if (registration_ != 0) (void)api.EnableTriggerCallback(&registration_, handle, 0, this, kAllTriggerEvents);
    (void)api.SetPowerState(handle, kPowerLow);  // as above
    (void)api.CloseReader(handle);               // as above
    (void)api.Close(&handle);                    // as above
    handle_ = 0;
    readerInactive_ = 1;
}

void RfReader::EnableRFTrigger(Trigger trigger) {
    const platform::RfidHandle handle = handle_.load();
    // A refused call leaves registration_ as it was, so the next call of the same kind tries again.
    if (trigger == Trigger::On) {
        if (registration_ == 0)
            (void)parts_.api.EnableTriggerCallback(&registration_, handle, 1, this, kAllTriggerEvents);  // as above
    } else if (registration_ != 0) {
        (void)parts_.api.EnableTriggerCallback(&registration_, handle, 0, this, kAllTriggerEvents);  // as above
    }
}

// Only posts the event; the read state changes later, when the user-interface thread passes it on
// to RFTriggerDown or RFTriggerUp. Returns 1 when the event was posted.
int RfReader::OnRfidTrigger(int state) {
    return parts_.events.PostUiEvent({platform::UiEventKind::RfTrigger, state, 0}) ? 1 : 0;
}

void RfReader::RFTriggerDown() {
    if (triggerHeld_.load() == 1) return;
    const int state = readState_.load();
    // After a cycle without a tag a new press is refused until RFReaderTick has moved the state to
    // rearmed or idle.
    if (state != kReadIdle && state != kReadNoTagRearmed) return;
    if (scanner_ != nullptr && scanner_->ScanInProgress()) return;
    // Set before the read state: the thread starts on kReading and tests triggerHeld_ after its
    // first inventory, so the other order could end a fresh cycle as released.
    triggerHeld_ = 1;
    readState_ = kReading;
    readDisplaysStarted_.fetch_add(1);
    parts_.clock.WakeWaiters();  // the reader thread leaves its idle wait at once
    parts_.waker.WakeDevice();
    parts_.shell.Repaint();
    ToForeground();
}

void RfReader::RFTriggerUp() {
    if (triggerHeld_.load() == 0) return;
    // Stored before triggerHeld_ is cleared, because the thread may then set the no-tag state at
    // once and RFReaderTick measures from this time.
    releaseTime_ = platform::LocalStamp32(parts_.clock);
    // The read state stays: the reader thread sees the release after its inventory.
    triggerHeld_ = 0;
    parts_.shell.Repaint();
    ToForeground();
}

void RfReader::RFReaderTick() {
    const int state = readState_.load();
    if (state != kReadNoTag && state != kReadNoTagRearmed) return;
    const std::uint32_t now = platform::LocalStamp32(parts_.clock);
    const std::uint32_t released = releaseTime_.load();
    // With a release at 100, a tick at 101 or 102 rearms the trigger and one at 103 returns to
    // idle. A running scan ends the no-tag state sooner.
    if (released + 2 < now) {
        readState_ = kReadIdle;
        parts_.shell.Repaint();
    } else if (scanner_ != nullptr && scanner_->ScanInProgress()) {
        readState_ = kReadIdle;
        parts_.shell.Repaint();
    } else if (released < now && state == kReadNoTag) {
        readState_ = kReadNoTagRearmed;
        parts_.shell.Repaint();
    }
}

void RfReader::LogRFStatus(std::string_view text) {
    // Cut before the comparison, since the stored text is cut too; a longer text would otherwise
    // never match its own repeat.
    text = text.substr(0, kLogTextSize - 1);
    if (text == lastLogText_) {
        ++lastLogRepeats_;
        return;
    }
    // A text is written only when a different one follows: three times "RF reader is active" and
    // then another text gives one line, "3 times - RF reader is active".
    if (lastLogRepeats_ != 0) {
        parts_.diagnostics.WriteCommLog(core::kCommRfReader, core::kCommSent,
                                        std::to_string(lastLogRepeats_) + " times - " + lastLogText_);
    }
    lastLogText_.assign(text);
    lastLogRepeats_ = 1;
}

// True between cycles and also during a pause inside a cycle, such as the one after each tag;
// DeviceSet::CatchUp polls this.
bool RfReader::ThreadWaiting() const {
    return CycleSettled() || (InCycle() && parts_.clock.ThreadWaits(threadId_.load()));
}

RFReaderStatus RfReader::GetRFReaderStatus() const {
    RFReaderStatus status;
    status.readerInactive = readerInactive_.load();
    status.triggerHeld = triggerHeld_.load();
    status.releaseTime = releaseTime_.load();
    status.lastLogText = lastLogText_;
    status.lastLogRepeats = lastLogRepeats_;
    return status;
}

void RfReader::ToForeground() {
    const int code = parts_.options.CustomerCode;
    if (std::find(std::begin(kKeepsForegroundEditions), std::end(kKeepsForegroundEditions), code) ==
        std::end(kKeepsForegroundEditions)) {
        parts_.shell.BringToForeground();
    }
}

void RfReader::RFReaderThread() {
    while (!stop_.load()) {
        parked_ = true;
        while (!stop_.load() && readState_.load() != kReading) {
            int power = kPowerLow;
            const bool raised = parts_.api.GetPowerState(handle_.load(), &power) == 0 && power == kPowerAfterInventory;
            if (raised) (void)parts_.api.SetPowerState(handle_.load(), kPowerLow);  // tried again at the next poll
            parts_.clock.WaitMs(raised ? kIdlePollMs : kRestPollMs,
                                [this] { return stop_.load() || readState_.load() == kReading; });
        }
        parked_ = false;
        if (stop_.load()) return;
        ReadCycle();
    }
}

void RfReader::ReadCycle() {
    platform::RfidApi& api = parts_.api;
    platform::RfidInventory& inventory = *inventory_;
    const std::uint32_t readTime = platform::LocalStamp32(parts_.clock);
    for (;;) {
        if (stop_.load()) return;
        inventory.tagsFound = 0;
        inventory.tagCount = 0;
        const int result = api.ReadTagInventory(handle_.load(), &inventory, 1);
        if (result != 0) {
            readState_ = kReadNoTag;
            triggerHeld_ = 0;
            parts_.diagnostics.WriteMaintLog("RF Reader Error");
            parts_.shell.Repaint();
            break;
        }
        if (triggerHeld_.load() == 0) {
            readState_ = kReadNoTag;
            parts_.shell.Repaint();
            break;
        }
        if (inventory.tagsFound != 0) break;
        // No tag yet: the next inventory follows at once, so a tag passing the antenna is caught.
    }
    // The idle loop lowers the power again whatever state the reader is left in.
    (void)api.SetPowerState(handle_.load(), kPowerAfterInventory);
    if (readState_.load() == kReadNoTag) return;
    const int count = std::clamp<int>(inventory.tagCount, 0, platform::kRfidInventoryTags);
    for (int i = 0; i < count; ++i) {
        QueueTag(inventory.tags[i], readTime);
        parts_.clock.WaitMs(kPauseAfterTagMs, [this] { return stop_.load(); });
    }
}

void RfReader::QueueTag(const platform::RfidTagEntry& tag, std::uint32_t readTime) {
    parts_.diagnostics.WriteCommLog(core::kCommRfReader, core::kCommReceived, HexLogLine(tag));
    readState_ = kReadIdle;
    tags::RawTagRead read{};
    read.inUse = 1;
    read.source = kSourceRfReader;
    read.encoding = tags::kEncodingSixBitBytes;
    read.readTime = readTime;
    const int length = std::min<int>(tag.byteCount, kMaxKeptBytes);
    std::memcpy(read.data, tag.bytes, static_cast<std::size_t>(length));
    read.data[length] = 0;
    read.length = length;
    // A full queue refuses the read; its line is already in the communication log.
    if (parts_.rawReads.AddMessageRFComm(read)) ++queuedReads_;
    parts_.waker.WakeDevice();
    ToForeground();
}

}  // namespace devices
