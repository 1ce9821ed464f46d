#include "comm/bluetooth_tag_link.h"

#include <array>
#include <cstring>
#include <span>
#include <string>

#include "core/queues/message_file.h"
#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "platform/files.h"
#include "reports/report_text.h"

namespace comm {

namespace {

using reports::Printf;

constexpr std::size_t kReadBytes = 999;
// Of each read only this many bytes join the receive buffer; a buffer that reaches kStaleLineChars without
// a line end is emptied.
constexpr std::size_t kBytesKeptPerRead = 150;
constexpr std::size_t kStaleLineChars = 101;
constexpr std::size_t kMessageBytesWritten = 101;
constexpr std::uint32_t kReopenPauseMs = 2000;
constexpr std::uint32_t kPauseAfterLineMs = 200;
constexpr std::uint64_t kAcknowledgementWaitMs = 10'000;
// The port's read returns 10 ms after the last byte, or 10 ms plus 1 ms per byte asked for after its start;
// a write may take 200 ms plus 1 ms per byte.
constexpr platform::SerialReadTimeouts kReadTimeouts{10, 10 + static_cast<int>(kReadBytes)};
constexpr int kWriteBaseMs = 200;

platform::SerialLineSettings LineSettingsOf(const core::BluetoothTagSetup& setup) {
    platform::SerialLineSettings line;
    line.baudRate = setup.baudRate;
    line.byteSize = setup.byteSize;
    line.parity = setup.parity == 1   ? platform::SerialParity::kOdd
                  : setup.parity == 2 ? platform::SerialParity::kEven
                                      : platform::SerialParity::kNone;
    // The setup stores the platform's stop bit codes: 0 one, 2 two (1 would be one and a half).
    line.stopBits = setup.stopBits == 0 ? 1 : setup.stopBits == 2 ? 2 : 0;
    line.dtr = false;
    line.rts = false;
    return line;
}

}  // namespace

BluetoothTagLink::BluetoothTagLink(const Parts& parts) : parts_(parts), received_(parts.diagnostics) {}

BluetoothTagLink::~BluetoothTagLink() { Shutdown(); }

bool BluetoothTagLink::OpenPort() {
    const core::BluetoothTagSetup setup = parts_.settings.GetBluetoothTagSetup();
    const std::string device = core::SerialDevicePath(parts_.accounts, Printf("COM%d:", static_cast<int>(setup.port)));
    if (device.empty() || !port_.Open(device).ok()) {
        // A port that stays away is tried again every 2 seconds: it is reported once.
        if (!portFailed_.exchange(true))
            parts_.diagnostics.WriteMaintLog("Could not activate Bluetooth comm read line");
        return false;
    }
    port_.SetReadTimeouts(kReadTimeouts);
    const char* failure = nullptr;
    if (!port_.GetLineState().ok()) {
        failure = "Could not get Bluetooth read comm state";
    } else if (!port_.SetLineState(LineSettingsOf(setup)).ok()) {
        failure = "Could not set Bluetooth read comm state";
    }
    if (failure) {
        portFailed_.store(true, std::memory_order_release);
        parts_.diagnostics.WriteMaintLog(failure);
        port_.Close();
        return false;
    }
    parts_.diagnostics.WriteMaintLog("Bluetooth comm port is active");
    portFailed_.store(false, std::memory_order_release);
    parts_.shell.Repaint();  // the About screen shows the port's state
    return true;
}

bool BluetoothTagLink::WritePort(std::string_view bytes) {
    const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const platform::SerialResult written = port_.Write(data, kWriteBaseMs + static_cast<int>(bytes.size()));
    if (!written.ok()) {
        parts_.diagnostics.WriteMaintLog(Printf("Bluetooth comm write error, Code = %d", written.error));
        return false;
    }
    parts_.diagnostics.WriteCommLog(core::kCommTagForward, core::kCommSent, bytes);
    return true;
}

void BluetoothTagLink::OpenBluetoothTagPort() {
    if (parts_.settings.GetBluetoothTagSetup().enabled == 0 || reader_.joinable() || stopping_) return;
    // A port that does not open has written its maintenance log line; the reader thread tries it again.
    (void)OpenPort();
    reader_ = std::thread([this] { ReadReplies(); });
}

void BluetoothTagLink::ReadReplies() {
    // The greeting is not repeated: a failed write has its maintenance log line, and the first file sent
    // finds out again whether the device listens.
    (void)WritePort("Test");
    std::string buffer;
    std::array<std::uint8_t, kReadBytes> chunk{};
    const auto stopping = [this] { return stopping_.load(std::memory_order_acquire); };
    while (!stopping()) {
        if (PortFailed()) {
            if (!OpenPort()) parts_.clock.WaitMs(kReopenPauseMs, stopping);
            continue;
        }
        const platform::SerialResult read = port_.Read(chunk);
        if (stopping()) break;
        if (!read.ok()) {
            parts_.diagnostics.WriteMaintLog("BT Serial read error");
            portFailed_.store(true, std::memory_order_release);
            // A device that opens but fails every read must not turn this loop into a flood of log lines.
            parts_.clock.WaitMs(kReopenPauseMs, stopping);
            continue;
        }
        const std::size_t kept = std::min(read.bytes, kBytesKeptPerRead);
        for (std::size_t i = 0; i < kept; ++i) {
            if (chunk[i] != 0) buffer += static_cast<char>(chunk[i]);
        }
        TakeLines(buffer);
        if (buffer.size() >= kStaleLineChars) buffer.clear();
    }
}

void BluetoothTagLink::TakeLines(std::string& buffer) {
    for (std::size_t end = buffer.find('\r'); end != std::string::npos && !stopping_; end = buffer.find('\r')) {
        std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        // A device that ends its lines with "\r\n" leaves the line feed at the start of the next line.
        line.erase(0, line.find_first_not_of('\n'));
        if (line.empty()) continue;
        parts_.diagnostics.WriteCommLog(core::kCommTagForward, core::kCommReceived, line);
        core::ReceiveQueueEntry entry{};
        entry.source = core::kCommTagForward;
        entry.readTime = platform::LocalStamp32(parts_.clock);
        const std::size_t length = std::min(line.size(), sizeof entry.data - 1);
        std::memcpy(entry.data, line.data(), length);
        entry.length = static_cast<std::int32_t>(length);
        // A full queue drops the line: an acknowledgement lost that way leaves its message queued, and it is
        // written again once the wait for the acknowledgement is over.
        (void)received_.AddMessageBTComm(entry);
        parts_.clock.WaitMs(kPauseAfterLineMs, [this] { return stopping_.load(std::memory_order_acquire); });
    }
}

void BluetoothTagLink::SendBluetoothTagFile() {
    if (PortFailed() || !port_.IsOpen()) {
        awaited_.reset();
        return;
    }
    if (!awaited_) {
        const std::optional<core::QueuedMessage> next =
            parts_.queue.FindNextQueuedMessage(core::kMessageBluetoothTag, nullptr);
        if (!next) return;
        const std::string_view name = core::TextOf(next->message.sourceFileName);
        const std::optional<std::string> path = core::MessageFilePath(parts_.folder, name);
        const platform::FileReadResult file =
            path ? platform::ReadRegularFile(*path, kMessageBytesWritten) : platform::FileReadResult{};
        if (file.status != platform::FileReadStatus::Read && file.status != platform::FileReadStatus::TooLarge) {
            parts_.diagnostics.WriteMaintLog(
                Printf("Could not open Bluetooth file \"%s\".", path ? path->c_str() : std::string(name).c_str()));
            // A message whose file is gone can never be sent: given up, so that it does not hold up the ones
            // behind it (the network sender drops such a message the same way). False only when the queue was
            // cleared meanwhile: then there is nothing left to finish.
            (void)parts_.queue.FinishOutMessage(next->ticket, core::MessageEnd::GivenUp);
            return;
        }
        if (!WritePort(file.bytes)) return;
        if (parts_.settings.GetBluetoothTagSetup().requireAcknowledgement == 0) {
            // A message cleared from the queue meanwhile is not there to finish.
            (void)parts_.queue.FinishOutMessage(next->ticket, core::MessageEnd::Sent);
            return;
        }
        awaited_ = Awaited{next->ticket, next->message.trackIndex, parts_.clock.TickCountMs()};
        return;
    }
    const std::string acknowledgement = Printf("ACK,%04d", awaited_->number);
    for (int slot = received_.FindNextMessageBTComm(); slot != -1; slot = received_.FindNextMessageBTComm()) {
        const core::ReceiveQueueEntry line = received_.GetMessageQueBTComm(slot);
        received_.RemoveMessageBTComm(slot);
        if (core::DataText(line).starts_with(acknowledgement)) {
            // A message cleared from the queue meanwhile is not there to finish.
            (void)parts_.queue.FinishOutMessage(awaited_->ticket, core::MessageEnd::Sent);
            awaited_.reset();
            return;
        }
    }
    if (parts_.clock.TickCountMs() - awaited_->writtenMs > kAcknowledgementWaitMs) awaited_.reset();
}

bool BluetoothTagLink::Idle() const { return !awaited_ && parts_.queue.CountMessages(core::kMessageBluetoothTag) == 0; }

void BluetoothTagLink::ReopenBluetoothTagPort() {
    Shutdown();
    stopping_.store(false, std::memory_order_release);
    portFailed_.store(false, std::memory_order_release);
    awaited_.reset();
    OpenBluetoothTagPort();
}

void BluetoothTagLink::Shutdown() {
    stopping_.store(true, std::memory_order_release);
    parts_.clock.WakeWaiters();
    port_.Close();
    if (reader_.joinable()) reader_.join();
}

}  // namespace comm
