#include "devices/vehicle_reader_link.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "devices/vehicle_reader_states.h"
#include "tags/intake.h"
#include "tags/rail_line.h"
#include "tags/vehicle_reader_report.h"

namespace devices {

namespace {

constexpr std::uint32_t kReadChunk = 999;
constexpr platform::SerialReadTimeouts kReadTimeouts{10, static_cast<int>(kReadChunk) + 10};
constexpr int kWriteTimeoutBaseMs = 200;  // plus 1 ms per byte
constexpr std::uint32_t kPauseAfterLineMs = 200;
constexpr std::uint32_t kReopenPauseMs = 2000;
constexpr int kLinkAnswered = 5;
constexpr int kLinkFailed = 4;
constexpr int kSourceVehicleReader = 25;
constexpr int kEncodingReportLine = 6;
// One place is kept for the closing zero byte that QueueLine writes.
constexpr std::size_t kLineSlotChars = core::kReceiveDataSize - 1;
constexpr int kAboutScreen = 0;
// Counted in runs of RunVehicleReaderCommands, not in milliseconds.
constexpr std::uint32_t kReplyTicks = 50;
constexpr std::uint32_t kSlowReplyTicks = 200;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool IsDone(std::string_view text) { return StartsWith(text, "#Done"); }
bool IsError(std::string_view text) { return StartsWith(text, "#Error"); }
bool IsModel(std::string_view text) { return StartsWith(text, "#Mode"); }
bool IsCopy(std::string_view text) { return StartsWith(text, "#Copy"); }
bool IsPolling(int commandState) { return commandState == kPoll || commandState == kPollAwaitReport; }

std::string Printed(const char* format, int a, int b, int c) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

VehicleReaderLink::VehicleReaderLink(Parts parts) : parts_(std::move(parts)) {}

VehicleReaderLink::~VehicleReaderLink() {
    // The flags come before the close, so that the thread, woken by it, leaves its loop instead of
    // reopening the port. The clock's waiters are woken as well, because the thread may be in a
    // pause rather than in a read.
    stop_ = true;
    enabled_ = false;
    port_.Close();  // wakes a read in progress
    parts_.clock.WakeWaiters();
    if (thread_.joinable()) thread_.join();
}

// ---- status ----

VehicleReaderStatus VehicleReaderLink::GetReaderStatus(int index) const {
    if (index < 0 || index >= kVehicleReaderEntries) {
        parts_.diagnostics.DataTrap("Message index error - GetReaderStatus", index, 0);
        index = 0;
    }
    platform::MutexLock lock(statusMutex_);
    return status_[static_cast<std::size_t>(index)];
}

void VehicleReaderLink::UpdateReaderStatus(int index, const VehicleReaderStatus& status) {
    if (index < 0 || index >= kVehicleReaderEntries) {
        parts_.diagnostics.DataTrap("Message index error - UpdateReaderStatus", index, 0);
        return;
    }
    int oldLink = 0;
    {
        platform::MutexLock lock(statusMutex_);
        VehicleReaderStatus& entry = status_[static_cast<std::size_t>(index)];
        oldLink = entry.linkState;
        const std::uint8_t portFailed = entry.portFailed;
        entry = status;
        entry.portFailed = portFailed;
    }
    if (oldLink == status.linkState) return;
    if (status.linkState == kLinkFailed) parts_.shell.SetCurrentScreen(kAboutScreen);
    parts_.shell.Repaint();
}

void VehicleReaderLink::SetPortFailed(std::uint8_t failed) {
    {
        platform::MutexLock lock(statusMutex_);
        if (status_[0].portFailed == failed) return;
    }
    // The About screen comes first: whoever sees the port failed finds the screen that tells of it.
    if (failed == 1) parts_.shell.SetCurrentScreen(kAboutScreen);
    {
        platform::MutexLock lock(statusMutex_);
        status_[0].portFailed = failed;
    }
    parts_.shell.Repaint();
}

// ---- the port ----

void VehicleReaderLink::StartVehicleReaderLink() {
    // Set before the thread starts, which would otherwise take the link for switched off and close
    // the port just opened.
    enabled_ = true;
    OpenVehicleReaderPort();
    // The thread outlives CloseVehicleReaderPort, so a later start finds it joinable and lets it
    // go on instead of creating a second one.
    if (!thread_.joinable()) thread_ = std::thread([this] { VehicleReaderThread(); });
    parts_.clock.WakeWaiters();  // a thread waiting to retry the port goes on at once
    parts_.waker.WakeDevice();
    parts_.shell.BringToForeground();
    parts_.shell.Repaint();
}

// Switches the link off but leaves the thread running: when the close ends its read, it finds
// enabled_ false and does not reopen the port.
void VehicleReaderLink::CloseVehicleReaderPort() {
    enabled_ = false;
    port_.Close();
    parts_.clock.WakeWaiters();
}

void VehicleReaderLink::PortFailed(std::string_view text, PortHandle handle) {
    parts_.diagnostics.WriteMaintLog(text);
    if (handle == PortHandle::Close) port_.Close();
    {
        platform::MutexLock lock(statusMutex_);
        status_[0].linkState = kLinkFailed;
        status_[0].commandState = kReaderIdle;
    }
    SetPortFailed(1);
}

void VehicleReaderLink::OpenVehicleReaderPort() {
    if (!port_.Open(parts_.devicePath).ok()) {
        if (GetReaderStatus(0).portFailed == 1) return;  // reported when the series began
        PortFailed("Could not activate BT Tessaro read line", PortHandle::Keep);
        return;
    }
    port_.SetReadTimeouts(kReadTimeouts);
    if (!port_.GetLineState().ok()) {
        PortFailed("Could not get Bluetooth Tessaro read comm state", PortHandle::Close);
        return;
    }
    if (!port_.SetLineState(platform::SerialLineSettings{9600, false, false}).ok()) {
        PortFailed("Could not set Bluetooth Tessaro read comm state", PortHandle::Close);
        return;
    }
    // Logged before the port shows as working, so that its line is there for whoever sees it working.
    parts_.diagnostics.WriteMaintLog("Bluetooth Tessaro comm port is active");
    SetPortFailed(0);
    parts_.shell.Repaint();
}

void VehicleReaderLink::VehicleReaderThread() {
    while (!stop_.load()) {
        if (!enabled_.load()) {
            // Switched off: the port stays closed until the link is started again (also when this thread
            // had just reopened it as the switch went off).
            activity_ = ReceiveActivity::Retrying;
            port_.Close();
            framer_.Clear();
            parts_.clock.WaitMs(kReopenPauseMs, [this] { return stop_.load() || enabled_.load(); });
            continue;
        }
        if (GetReaderStatus(0).portFailed == 1) {
            OpenVehicleReaderPort();
            if (GetReaderStatus(0).portFailed == 0) {
                parts_.waker.WakeDevice();
                parts_.shell.BringToForeground();
            } else {
                activity_ = ReceiveActivity::Retrying;
                parts_.clock.WaitMs(kReopenPauseMs, [this] { return stop_.load() || !enabled_.load(); });
                continue;
            }
        }
        if (!ReceiveOnce() && !stop_.load() && enabled_.load()) {
            framer_.Clear();
            port_.Close();
            OpenVehicleReaderPort();
        }
    }
}

bool VehicleReaderLink::ReceiveOnce() {
    activity_ = ReceiveActivity::Reading;
    const std::uint32_t readTime = platform::LocalStamp32(parts_.clock);
    std::uint8_t chunk[kReadChunk];
    const platform::SerialResult read = port_.Read(std::span(chunk, sizeof chunk));
    activity_ = ReceiveActivity::Cutting;
    if (read.bytes > 0) {
        {
            platform::MutexLock lock(receivedMutex_);
            bytesReceived_ += read.bytes;
        }
        received_.notify_all();
    }
    if (const int cut = framer_.Add(std::span<const std::uint8_t>(chunk, read.bytes)); cut > 0) {
        for (int i = 0; i < cut; ++i) {
            parts_.diagnostics.WriteMaintLog(
                "Vehicle reader line longer than 1000 characters without a line end - cut "
                "and dropped up to its line end");
        }
    }
    if (!read.ok()) return false;
    while (const std::optional<std::string> line = framer_.NextLine()) {
        if (stop_.load()) return true;
        LogVehicleReaderLine(*line);
        QueueLine(*line, readTime);
        // At most five lines a second reach the machine.
        activity_ = ReceiveActivity::Pausing;
        parts_.clock.WaitMs(kPauseAfterLineMs, [this] { return stop_.load(); });
        activity_ = ReceiveActivity::Cutting;
    }
    return true;
}

// Polls are frequent, so a "#Done" that answers one is left out of the log; a tag report that
// answers a poll is written. The state of entry 0 decides, whichever reader is polled.
void VehicleReaderLink::LogVehicleReaderLine(std::string_view text) {
    if (IsDone(text) && IsPolling(GetReaderStatus(0).commandState)) return;
    parts_.diagnostics.WriteCommLog(core::kCommVehicleReader, core::kCommReceived, text);
}

void VehicleReaderLink::QueueLine(const std::string& line, std::uint32_t readTime) {
    core::ReceiveQueueEntry entry{};
    entry.inUse = 1;
    entry.source = kSourceVehicleReader;
    entry.encoding = kEncodingReportLine;
    entry.readTime = readTime;
    // A line too long for the slot is cut, and then loses its line end too.
    const std::size_t n = std::min(line.size(), kLineSlotChars);
    std::memcpy(entry.data, line.data(), n);
    entry.data[n] = 0;
    // A full queue drops the line.
    (void)parts_.lines.AddVehicleReaderLine(entry);
}

// The write may take 200 ms plus 1 ms a byte, so a command of 5 bytes gets 205 ms. A failed write
// is logged but not returned: the sequence notices it when no reply has come by the deadline.
void VehicleReaderLink::SendVehicleReaderCommand(std::string_view text) {
    const platform::SerialResult written =
        port_.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                    kWriteTimeoutBaseMs + static_cast<int>(text.size()));
    bytesSent_ += written.bytes;
    if (!written.ok()) {
        parts_.diagnostics.WriteMaintLog("Bluetooth Tessaro write error, Code = " + std::to_string(written.error));
        return;
    }
    if (IsPolling(GetReaderStatus(0).commandState)) return;
    parts_.diagnostics.WriteCommLog(core::kCommVehicleReader, core::kCommSent, text);
}

bool VehicleReaderLink::WaitForBytesReceived(std::uint64_t seen, int milliseconds) const {
    platform::MutexLock lock(receivedMutex_);
    return lock.WaitFor(received_, std::chrono::milliseconds(milliseconds),
                        [&] { return bytesReceived_.load() > seen; });
}

bool VehicleReaderLink::AwaitingReply() const {
    const VehicleReaderStatus status = GetReaderStatus(0);
    // The states that send at once when they are entered await nothing yet.
    switch (status.commandState) {
        case kReaderIdle:
        case kLinkCheck:
        case kPoll:
        case kSetClock:
        case kConfigure:
            return false;
        default:
            return status.portFailed == 0 && parts_.lines.CountVehicleReaderLines() == 0;
    }
}

// ---- the command/reply machine ----

void VehicleReaderLink::VehicleReaderTick() {
    const std::uint32_t now = platform::LocalStamp32(parts_.clock);
    const int readers = std::clamp(parts_.options.VehicleReaderCount, 0, kVehicleReaderEntries);
    for (int i = 0; i < readers; ++i) {
        if (parts_.settings.Readers().GetReaderData(i).enabled == 0) continue;
        VehicleReaderStatus status = GetReaderStatus(i);
        if (status.commandState != kReaderIdle) continue;
        if (status.lastContactTime < now - 30) {
            status.commandState = kLinkCheck;
        } else if (status.linkState == kLinkFailed) {
            // The reader did not answer the last exchange: only the link check, 15 seconds after the
            // failure, tries it again (another sequence would fail too and put the link check off).
        } else if (status.lastConfigTime < now - 86400) {
            status.lastConfigTime = now + 300;
            status.commandState = kConfigure;
        } else if (status.lastClockSetTime < now - 300) {
            status.commandState = kSetClock;
        } else if (status.lastPollTick < tickCount_ - 5) {
            status.commandState = kPoll;
        }
        UpdateReaderStatus(i, status);
    }
    RunVehicleReaderCommands();
}

void VehicleReaderLink::RunVehicleReaderCommands() {
    now_ = platform::LocalStamp32(parts_.clock);
    localNow_ = parts_.clock.NowLocal();
    ++tickCount_;
    const int readers = std::clamp(parts_.options.VehicleReaderCount, 0, kVehicleReaderEntries);
    for (int i = 0; i < readers; ++i) {
        if (parts_.settings.Readers().GetReaderData(i).enabled == 0) continue;
        VehicleReaderStatus status = GetReaderStatus(i);
        if (status.portFailed != 0 || status.commandState == kReaderIdle) continue;
        HandleState(i, status);
        UpdateReaderStatus(i, status);
        return;
    }
}

// Looks for a line that the predicate accepts and discards the ones found before it: with "#Copy"
// and then "#Done" queued and "#Done" awaited, "#Copy" is removed and "#Done" returned. The
// accepted line stays in its slot until the caller removes it or clears the queue. Returns nothing
// once the queue is empty.
template <typename Accept>
std::optional<VehicleReaderLink::Reply> VehicleReaderLink::TakeReply(Accept awaited) {
    core::VehicleReaderLineQueue& lines = parts_.lines;
    while (lines.CountVehicleReaderLines() > 0) {
        const int slot = lines.FindNextVehicleReaderLine();
        // The count and the slots disagree. Nothing could be removed here, so without the return
        // the loop might not end.
        if (slot == -1) {
            parts_.diagnostics.WriteMaintLog("Comm Exec could not find message count = " +
                                             std::to_string(lines.CountVehicleReaderLines()));
            return std::nullopt;
        }
        const core::ReceiveQueueEntry entry = lines.GetVehicleReaderLine(slot);
        std::string text(core::DataText(entry));
        if (awaited(std::string_view(text))) return Reply{slot, std::move(text), entry};
        lines.RemoveVehicleReaderLine(slot);
    }
    return std::nullopt;
}

void VehicleReaderLink::Send(VehicleReaderStatus& status, std::string_view text, int nextState,
                             std::uint32_t deadlineTicks) {
    // Sent in the state it leaves: that state decides whether the text is logged.
    SendVehicleReaderCommand(text);
    status.commandState = nextState;
    // A command sent at tick 100 with 50 ticks times out in run 151, the first whose count is
    // above the deadline of 150.
    status.deadlineTick = tickCount_ + deadlineTicks;
}

void VehicleReaderLink::Fail(VehicleReaderStatus& status, CloseCommand close) {
    if (close == CloseCommand::Send) SendVehicleReaderCommand("#00\r\n");
    status.lastContactTime = now_ - 15;
    status.commandState = kReaderIdle;
    status.linkState = kLinkFailed;
}

void VehicleReaderLink::Done(VehicleReaderStatus& status) {
    status.commandState = kReaderIdle;
    status.linkState = kLinkAnswered;
    parts_.lines.ClearVehicleReaderLines();
}

std::string VehicleReaderLink::FrequencyCommand(int index) {
    const int frequency = parts_.settings.Readers().GetReaderData(index).frequencyIndex;
    const core::FrequencyEntry entry = parts_.settings.Readers().GetFrequencyCommands(frequency);
    return "#647" + std::string(core::TextOf(entry.command)) + "\r\n";
}

// Goes on in state 50, which leads to state 14 on "#Done", so the configuration runs again from
// the model query. The 50 is that state, not a deadline.
void VehicleReaderLink::FrequencyRetry(int index, VehicleReaderStatus& status) {
    parts_.diagnostics.WriteCommLog(core::kCommVehicleReader, core::kCommSent, "Comm error");
    Send(status, FrequencyCommand(index), 50);
}

namespace {

// The commands whose text is made when they are sent.
std::string TimeCommand(const platform::LocalTime& now, const core::Settings&, int) {
    return Printed("#20%02d:%02d:%02d\r\n", now.hour, now.minute, now.second);
}

std::string DateCommand(const platform::LocalTime& now, const core::Settings&, int) {
    return Printed("#21%02d/%02d/%02d\r\n", now.month, now.day, now.year % 100);
}

std::string PowerCommand(const platform::LocalTime&, const core::Settings& settings, int index) {
    char command[32];
    std::snprintf(command, sizeof command, "#644%02x\r\n",
                  static_cast<unsigned>(settings.Readers().GetReaderData(index).value644));
    for (char* c = command; *c != '\0'; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return command;
}

// The states that await a "#Done" and then send one command (a fixed text, or one made by `make`) and await
// its reply in the next state; a time-out fails the sequence.
struct PlainStep {
    int state;
    std::string_view command;
    std::string (*make)(const platform::LocalTime& now, const core::Settings& settings, int index);
    int next;
};

constexpr PlainStep kPlainSteps[] = {
    {kClockAwaitOpen, {}, TimeCommand, kClockAwaitTime},
    {kClockAwaitTime, {}, DateCommand, kClockAwaitDate},
    {kConfigureAwaitFrequency, {}, PowerCommand, kConfigureAwait644},
    {kConfigureAwait644, "#452\r\n", nullptr, kConfigureAwait452},
    {kConfigureAwait452, "#302\r\n", nullptr, kConfigureAwait302},
    {kConfigureAwait302, "#311\r\n", nullptr, kConfigureAwait311},
    {kConfigureAwait311, "#6170\r\n", nullptr, kConfigureAwait6170},
    {kConfigureAwait6170, "#6401\r\n", nullptr, kConfigureAwait6401},
    {kConfigureAwait67F, "#442\r\n", nullptr, kConfigureAwait442},
    {kConfigureAwait442, "#63\r\n", nullptr, kConfigureAwait63},
};

const PlainStep* PlainStepOf(int state) {
    for (const PlainStep& step : kPlainSteps) {
        if (step.state == state) return &step;
    }
    return nullptr;
}

bool IsDoneOrError(std::string_view text) { return IsDone(text) || IsError(text); }

}  // namespace

void VehicleReaderLink::HandleState(int index, VehicleReaderStatus& status) {
    if (const PlainStep* step = PlainStepOf(status.commandState)) {
        if (const auto reply = TakeReply(IsDone)) {
            parts_.lines.RemoveVehicleReaderLine(reply->slot);
            const std::string made = step->make ? step->make(localNow_, parts_.settings, index) : std::string();
            Send(status, step->make ? std::string_view(made) : step->command, step->next, kReplyTicks);
        } else if (TimedOut(status)) {
            Fail(status, CloseCommand::Send);
        }
        return;
    }
    switch (status.commandState) {
        case kLinkCheck:
        case kLinkCheckAwaitOpen:
            CheckLink(status);
            return;
        case kLinkCheckAwaitClose:
        case kClockAwaitClose:
        case kConfigureAwaitClose:
            AwaitClose(index, status);
            return;
        case kPoll:
        case kPollAwaitReport:
        case kPollAwaitOpen:
        case kPollAwait440:
            Poll(index, status);
            return;
        case kSetClock:
        case kClockAwaitDate:
            SetClock(status);
            return;
        case kConfigure:
        case kConfigureAwaitOpen:
        case kConfigureAwaitModel:
        case kConfigureAwait613:
        case kConfigureAwait6401:
        case kConfigureAwait621:
        case kConfigureAwait63:
            Configure(index, status);
            return;
        case kFrequencyRetryAwaitDone:
            if (const auto reply = TakeReply(IsDone)) {
                parts_.lines.RemoveVehicleReaderLine(reply->slot);
                status.linkState = kLinkAnswered;
                status.lastContactTime = now_;
                Send(status, "#505\r\n", kConfigureAwaitModel);
            } else if (TimedOut(status)) {
                Fail(status, CloseCommand::None);
            }
            return;
        default:
            // A state no sequence has: the machine goes back to idle.
            parts_.diagnostics.DataTrap("Vehicle reader state error - RunVehicleReaderCommands", status.commandState,
                                        0);
            status.commandState = kReaderIdle;
            return;
    }
}

bool VehicleReaderLink::TimedOut(const VehicleReaderStatus& status) const { return status.deadlineTick < tickCount_; }

void VehicleReaderLink::CheckLink(VehicleReaderStatus& status) {
    core::VehicleReaderLineQueue& lines = parts_.lines;
    if (status.commandState == kLinkCheck) {
        lines.ClearVehicleReaderLines();
        Send(status, "#01\r\n", kLinkCheckAwaitOpen);
        return;
    }
    if (const auto reply = TakeReply(IsDoneOrError)) {
        lines.RemoveVehicleReaderLine(reply->slot);
        status.linkState = kLinkAnswered;
        status.lastContactTime = now_;
        Send(status, "#00\r\n", kLinkCheckAwaitClose);
    } else if (TimedOut(status)) {
        parts_.diagnostics.WriteCommLog(core::kCommVehicleReader, core::kCommSent, "Comm watchdog");
        status.lastContactTime = now_ - 15;
        status.commandState = kReaderIdle;
        status.linkState = kLinkFailed;
    }
}

void VehicleReaderLink::AwaitClose(int index, VehicleReaderStatus& status) {
    // The last reply of a sequence: "#Done" ends it, "#Error" asks for the frequency again.
    if (const auto reply = TakeReply(IsDoneOrError)) {
        parts_.lines.RemoveVehicleReaderLine(reply->slot);
        if (IsError(reply->text)) {
            FrequencyRetry(index, status);
            return;
        }
        if (status.commandState == kLinkCheckAwaitClose) status.lastContactTime = now_;
        if (status.commandState == kClockAwaitClose) status.lastClockSetTime = now_;
        Done(status);
    } else if (TimedOut(status)) {
        Fail(status, CloseCommand::Send);
    }
}

void VehicleReaderLink::Poll(int index, VehicleReaderStatus& status) {
    core::VehicleReaderLineQueue& lines = parts_.lines;
    switch (status.commandState) {
        case kPoll:
            lines.ClearVehicleReaderLines();
            Send(status, "\x05", kPollAwaitReport);
            return;
        case kPollAwaitReport:
            if (const auto reply = TakeReply([](std::string_view t) { return StartsWith(t, "#"); })) {
                if (IsDone(reply->text)) {
                    lines.ClearVehicleReaderLines();
                    status.linkState = kLinkAnswered;
                    status.lastPollTick = tickCount_;
                    status.commandState = kReaderIdle;
                } else if (IsError(reply->text)) {
                    lines.ClearVehicleReaderLines();
                    status.lastPollTick = tickCount_;
                    Send(status, "#01\r\n", kPollAwaitOpen);
                } else {
                    TagReport(index, *reply);
                    lines.ClearVehicleReaderLines();
                    status.lastPollTick = tickCount_;
                    status.commandState = kReaderIdle;
                }
            } else if (TimedOut(status)) {
                status.commandState = kLinkCheck;
                status.lastPollTick = tickCount_;
            }
            return;
        case kPollAwaitOpen:
            if (const auto reply = TakeReply(IsDone)) {
                lines.RemoveVehicleReaderLine(reply->slot);
                status.linkState = kLinkAnswered;
                status.lastContactTime = now_;
                Send(status, "#440\r\n", kPollAwait440, kSlowReplyTicks);
            } else if (TimedOut(status)) {
                Fail(status, CloseCommand::None);
            }
            return;
        case kPollAwait440:
            if (const auto reply = TakeReply([](std::string_view t) { return !IsDone(t); })) {
                lines.RemoveVehicleReaderLine(reply->slot);
                if (IsError(reply->text)) {
                    FrequencyRetry(index, status);
                    return;
                }
                status.linkState = kLinkAnswered;
                status.lastContactTime = now_;
                lines.ClearVehicleReaderLines();
                Send(status, "#00\r\n", kClockAwaitClose);
            } else if (TimedOut(status)) {
                Fail(status, CloseCommand::Send);
            }
            return;
        default:
            return;
    }
}

void VehicleReaderLink::SetClock(VehicleReaderStatus& status) {
    core::VehicleReaderLineQueue& lines = parts_.lines;
    if (status.commandState == kSetClock) {
        Send(status, "#01\r\n", kClockAwaitOpen);
        lines.ClearVehicleReaderLines();
        return;
    }
    // The time and the date are plain steps; the date's "#Done" closes the setting.
    if (const auto reply = TakeReply(IsDone)) {
        lines.RemoveVehicleReaderLine(reply->slot);
        status.linkState = kLinkAnswered;
        status.lastClockSetTime = now_;
        Send(status, "#00\r\n", kClockAwaitClose);
    } else if (TimedOut(status)) {
        Fail(status, CloseCommand::Send);
    }
}

void VehicleReaderLink::Configure(int index, VehicleReaderStatus& status) {
    core::VehicleReaderLineQueue& lines = parts_.lines;
    if (status.commandState == kConfigure) {
        lines.ClearVehicleReaderLines();
        Send(status, "#01\r\n", kConfigureAwaitOpen);
        return;
    }
    const auto awaited = [&](std::string_view text) {
        switch (status.commandState) {
            case kConfigureAwaitModel:
                return IsModel(text);
            case kConfigureAwait613:
            case kConfigureAwait6401:
                return IsDoneOrError(text);
            case kConfigureAwait63:
                return IsCopy(text);
            default:
                return IsDone(text);
        }
    };
    const auto reply = TakeReply(awaited);
    if (!reply) {
        if (TimedOut(status)) Fail(status, CloseCommand::Send);
        return;
    }
    lines.RemoveVehicleReaderLine(reply->slot);
    switch (status.commandState) {
        case kConfigureAwaitOpen:
            status.linkState = kLinkAnswered;
            Send(status, "#505\r\n", kConfigureAwaitModel);
            return;
        case kConfigureAwaitModel:
            ModelReplyReceived(index, reply->text);
            Send(status, "#613\r\n", kConfigureAwait613);
            return;
        case kConfigureAwait613:
            Send(status, FrequencyCommand(index), kConfigureAwaitFrequency);
            return;
        case kConfigureAwait6401:
            if (IsDone(reply->text)) {
                Send(status, "#621\r\n", kConfigureAwait621);
                return;
            }
            Send(status, "#63\r\n", kReaderIdle);
            status.lastContactTime = now_ - 15;
            status.linkState = kLinkFailed;
            return;
        case kConfigureAwait621:
            status.lastConfigTime = now_;
            Send(status, "#67F\r\n", kConfigureAwait67F, kSlowReplyTicks);
            return;
        case kConfigureAwait63:
            Send(status, "#00\r\n", kConfigureAwaitClose);
            return;
        default:
            return;
    }
}

void VehicleReaderLink::ModelReplyReceived(int index, const std::string& line) {
    const ModelReply reply = ParseModelReply(line);
    core::ReaderDataRecord data = parts_.settings.Readers().GetReaderData(index);
    if (reply.versionCutShort) {
        std::string shown = line;
        while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.pop_back();
        parts_.diagnostics.WriteMaintLog("Vehicle reader model reply too short for its version: \"" + shown + "\"");
    }
    if (reply.version) {
        core::SetText(data.version, reply.version->c_str());
        if (reply.versionNumber) {
            data.versionNumber = *reply.versionNumber;
            parts_.settings.Readers().UpdateReaderData(index, data, true);
        }
    }
    if (reply.serial) {
        core::SetText(data.serial, reply.serial->c_str());
        parts_.settings.Readers().UpdateReaderData(index, data, true);
    }
}

void VehicleReaderLink::TagReport(int index, const Reply& reply) {
    core::DecodedTagRecord tag{};
    tag.readerIndex = index;
    const int result = tags::DecodeVehicleReaderReport(parts_.decoder, parts_.diagnostics, reply.text, tag);
    std::memcpy(tag.rawData, reply.entry.data, sizeof tag.rawData);
    // Results from kKindTrackTag upward, and reports that gave -1, get no line in the tag data log
    // here.
    if (result != -1 && result < core::kKindTrackTag) {
        parts_.diagnostics.WriteTagDataLog(tags::BuildRailLine(parts_.formats, tag));
    }
    // The device is woken even for a report that could not be decoded, which is dropped right
    // after.
    parts_.waker.WakeDevice();
    if (result == -1) return;
    inventory::VehicleReaderTagHandlers& handlers = parts_.handlers;
    // Track and Spot tags are sorted out first, so IsVehicleTag is asked about the other kinds
    // only.
    if (result == core::kKindTrackTag || result == core::kKindSpotTag) {
        handlers.TessaroNewNotCarTagRead(tag, reply.entry);
    } else if (tags::IsVehicleTag(tag, parts_.options.CustomerCode)) {
        handlers.TessaroNewCarTagRead(tag, reply.entry);
    } else {
        handlers.TessaroNewNotCarTagRead(tag, reply.entry);
    }
}

}  // namespace devices
