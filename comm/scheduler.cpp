#include "comm/scheduler.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace comm {

namespace {

// Two railcars, as six-bit text, that the test-read switch puts into the raw-read queue at start.
constexpr std::string_view kTestReads[] = {"F7%*QAJ$6!@    (   S", "F7%*QAJ*6!@    (   S"};

}  // namespace

Scheduler::Scheduler(const SchedulerParts& parts, const SchedulerPorts& ports)
    : parts_(parts),
      devices_(ports.devices),
      email_(ports.email),
      ftp_(ports.ftp),
      bluetooth_(ports.bluetooth),
      clockRequests_(ports.clockRequests),
      oem_(ports.oem),
      hostLink_(parts.diagnostics, parts.folder, parts.settings),
      tcp_(parts.queue, connections_, hostLink_, parts.clock, parts.diagnostics),
      ftpWorker_("FTP", &parts.diagnostics),
      emailWorker_("Email", &parts.diagnostics) {
    tcp_.SetNetworkTagTransmit(ports.networkTags);
}

// The two worker members are declared last and so are destroyed first, while the connections and
// the host link still exist.
Scheduler::~Scheduler() { Shutdown(); }

void Scheduler::Shutdown() {
    // Set before anything is ended, so that no later tick starts a new transfer.
    shutDown_ = true;
    tcp_.Shutdown();
    if (email_ && email_->Transfer()) email_->Transfer()->client.Shutdown();
    if (ftp_ && ftp_->Transfer()) ftp_->Transfer()->client.Shutdown();
    if (email_) email_->Shutdown();
    if (ftp_) ftp_->Shutdown();
    if (clockRequests_) clockRequests_->Shutdown();
    if (bluetooth_) bluetooth_->Shutdown();
}

void Scheduler::TimerExec() {
    core::FunctionTrace trace(parts_.diagnostics, "TimerExec");
    // Must live until the tick returns, since it gathers the saves of all the jobs below.
    const core::SaveBatch batch(parts_.storeFiles);
    ++ticks_;
    const core::SetupRecord setup = parts_.settings.GetSetupRecord();
    const bool vehicleReader = setup.VehicleReaderEnabled == 1;

    // This step stands before the test for 0 so that the first tick is not counted twice. The
    // state is 1 after tick 1 and 2 after tick 2; tick 3 makes it 3, starts the devices and sets
    // it to 11. From there it grows by one a tick and stops at 100.
    if (startUp_ >= 1 && startUp_ < kStartUpDone) {
        ++startUp_;
        if (startUp_ == 3) {
            startUp_ = kDevicesStarted;
            StartUp(setup);
        }
    }
    if (startUp_ == 0) {
        startUp_ = 1;
        FirstTick();
    }

    parts_.intake.CommExec();
    if (devices_) {
        if (vehicleReader) devices_->VehicleReaderTick();
        devices_->RFReaderTick();
    }
    if (ticks_ % kConnectionEveryTicks == 0) connections_.ConnectionTick();
    // The connection manager's period divides this one, so it has always run earlier in the same
    // tick. FTPExec and Email are called even after shutdown, and test the flag themselves before
    // starting anything.
    if (ticks_ % kSendersEveryTicks == 0) {
        if (!shutDown_) tcp_.StartEverySecond();
        FTPExec();
        Email();
        if (devices_) devices_->ScannerTick();
        if (bluetooth_) bluetooth_->SendBluetoothTagFile();
    }
    if (ticks_ % kClockEveryTicks == 0 && clockRequests_ && !shutDown_) {
        clockRequests_->StartHostClockRequest();
        clockRequests_->StartNistClockRequest();
    }
    if (ticks_ % kOemFolderEveryTicks == 0 && oem_) oem_->ScanOemFolder();
    if (ticks_ % kCleanUpEveryTicks == 0) parts_.housekeeping.CleanUp();
}

void Scheduler::StartUp(const core::SetupRecord& setup) {
    if (devices_) devices_->StartRFReader();
    if (bluetooth_) bluetooth_->OpenBluetoothTagPort();
    if (devices_) {
        if (setup.VehicleReaderEnabled == 1) devices_->StartVehicleReaderLink();
        devices_->ScannerTick();
    }
}

void Scheduler::FirstTick() {
    // Sockets need no start-up on this system; the device's own name and address are recorded.
    hostLink_.RecordNetworkIdentity(parts_.hostIdentity, parts_.settings);
    if (parts_.settings.GetOptionsRecord().TestReads == 1) QueueTestReads();
    if (parts_.settings.GetOptionsRecord().NoDeviceServices != 1) parts_.settings.UpdateUnitSerialNumber();
    parts_.housekeeping.CleanUp();
}

void Scheduler::QueueTestReads() {
    for (const std::string_view text : kTestReads) {
        tags::RawTagRead read{};
        read.inUse = 1;
        read.source = 0;
        read.encoding = tags::kEncodingSixBitText;
        read.readTime = platform::LocalStamp32(parts_.clock);
        std::memcpy(read.data, text.data(), text.size());
        read.length = static_cast<std::int32_t>(text.size());
        (void)parts_.rawReads.AddMessageRFComm(read);  // a full queue already holds real reads to work on
    }
}

void Scheduler::FTPExec() {
    core::FunctionTrace trace(parts_.diagnostics, "FTPExec");
    ftpWorker_.Reap();
    if (ftpWorker_.Busy()) return;
    if (parts_.queue.CountDueMessages(core::kMessageAnyFtp) == 0) {
        connections_.ReleaseConnection(kHolderFtp);
        return;
    }
    // Without an FTP sender the messages wait for one.
    if (ftp_ == nullptr || shutDown_) return;
    if (connections_.RequestConnection(kHolderFtp, false) != kConnectionAvailable) return;
    QueueSender* sender = ftp_;
    sender->BeforeStart();
    ftpWorker_.Start([sender] { sender->SendQueuedMessages(); });
}

void Scheduler::Email() {
    core::FunctionTrace trace(parts_.diagnostics, "Email");
    emailWorker_.Reap();
    if (emailWorker_.Busy()) {
        if (TcpTransfer* transfer = email_ ? email_->Transfer() : nullptr) transfer->CutOffIfStalled(kTransferLimitMs);
        return;
    }
    if (parts_.queue.CountDueMessages(core::kMessageEmail) == 0) {
        connections_.ReleaseConnection(kHolderEmail);
        return;
    }
    if (email_ == nullptr || shutDown_) return;
    if (connections_.RequestConnection(kHolderEmail, false) != kConnectionAvailable) return;
    if (TcpTransfer* transfer = email_->Transfer()) transfer->watchdog.Stopped();
    QueueSender* sender = email_;
    sender->BeforeStart();
    emailWorker_.Start([sender] { sender->SendQueuedMessages(); });
}

bool Scheduler::AnyWorkerBusy() const {
    return tcp_.Busy() || ftpWorker_.Busy() || emailWorker_.Busy() || (clockRequests_ && clockRequests_->Busy());
}

bool Scheduler::HasSenderWork() const {
    if (AnyWorkerBusy() || tcp_.HasQueuedWork()) return true;
    // Messages without a plugged-in sender are not counted, as they would otherwise keep ticks
    // from ever being skipped.
    if (email_ && parts_.queue.CountMessages(core::kMessageEmail) > 0) return true;
    if (ftp_ && parts_.queue.CountMessages(core::kMessageAnyFtp) > 0) return true;
    return bluetooth_ && !bluetooth_->Idle();
}

// The result is strictly later than tick: for a period of 600, tick 599 gives 600 and tick 600
// gives 1200.
std::uint64_t Scheduler::NextMultiple(std::uint64_t tick, std::uint64_t period) { return (tick / period + 1) * period; }

std::uint64_t Scheduler::IdleTicksAhead(std::uint64_t most) const {
    if (startUp_ < kDevicesStarted || shutDown_) return 0;
    if (parts_.rawReads.FindNextMessageRFComm() != -1 || HasSenderWork()) return 0;
    if (devices_ && !devices_->Idle()) return 0;
    // A release of a holder still held happens at the next second's start.
    if (connections_.AnyHolder() || connections_.Record().state == 0) return 0;

    const std::uint64_t now = ticks_;
    std::uint64_t due = NextMultiple(now, kCleanUpEveryTicks);
    if (oem_) due = std::min(due, NextMultiple(now, kOemFolderEveryTicks));
    if (clockRequests_ && !clockRequests_->Idle()) due = std::min(due, NextMultiple(now, kClockEveryTicks));
    if (devices_ && devices_->ScannerClosed()) due = std::min(due, NextMultiple(now, kSendersEveryTicks));
    // The ticks before the due one are left out; the due one runs.
    return std::min(most, due - now - 1);
}

}  // namespace comm
