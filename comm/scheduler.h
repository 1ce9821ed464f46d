#pragma once

#include <cstdint>
#include <memory>

#include "comm/connection_manager.h"
#include "comm/host_link.h"
#include "comm/scheduler_ports.h"
#include "comm/tcp_sender.h"
#include "comm/worker_thread.h"
#include "core/housekeeping/housekeeping.h"
#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/host_identity.h"
#include "tags/intake.h"
#include "tags/raw_read_queue.h"

namespace comm {

// Tick periods of the scheduler's jobs (one tick is 100 ms).
inline constexpr std::uint32_t kConnectionEveryTicks = 2;
inline constexpr std::uint32_t kSendersEveryTicks = 10;
inline constexpr std::uint32_t kClockEveryTicks = 120;
inline constexpr std::uint32_t kOemFolderEveryTicks = 600;
inline constexpr std::uint32_t kCleanUpEveryTicks = 3000;
inline constexpr std::int64_t kTickMs = 100;

// The start-up state after the devices have been started (the third tick); it counts on to 100.
inline constexpr int kDevicesStarted = 11;
inline constexpr int kStartUpDone = 100;

struct SchedulerParts {
    core::Diagnostics& diagnostics;
    const platform::Clock& clock;
    const platform::DataFolder& folder;
    core::Settings& settings;
    core::OutputQueue& queue;
    core::StoreFiles& storeFiles;
    tags::Intake& intake;
    tags::RawReadQueue& rawReads;
    core::Housekeeping& housekeeping;
    const platform::HostIdentitySource& hostIdentity;
};

// The ports the scheduler starts and ticks (null: not there, skipped).
struct SchedulerPorts {
    DevicePort* devices = nullptr;
    QueueSender* email = nullptr;
    QueueSender* ftp = nullptr;
    NetworkTagTransmit* networkTags = nullptr;
    BluetoothTagPort* bluetooth = nullptr;
    ClockRequestPort* clockRequests = nullptr;
    OemFolderPort* oem = nullptr;
};

// All periodic work of the program: TimerExec is called by the front end's 100 ms timer, which is armed
// again only when the call has returned, so ticks never overlap. Every tick runs the tag intake and the
// devices' tick; every 2 ticks the connection manager; every second the TCP sender, FTP and e-mail starts,
// the scanner and the Bluetooth tag sender; every 12 seconds the clock requests; every minute the OEM folder
// scan; every 5 minutes the housekeeping. The first tick does the start-up work, the third starts the
// devices. Everything one tick saves reaches each data file with one write.
//
// Worker threads do the blocking transfers; the scheduler only starts them, tests their busy markers and
// shuts a stalled transfer's socket down. Main thread only; everything in the parts and every port must
// outlive the scheduler.
class Scheduler {
  public:
    Scheduler(const SchedulerParts& parts, const SchedulerPorts& ports);
    // Ends the workers' blocked calls and joins them.
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    ConnectionManager& Connections() { return connections_; }

    // One tick of the window timer.
    void TimerExec();

    // The devices' CatchUp, when they are plugged in.
    void DevicesCatchUp() {
        if (devices_ != nullptr) devices_->CatchUp();
    }

    // True while a worker thread of a sender or a clock request runs.
    bool AnyWorkerBusy() const;
    // True while a worker runs or messages are queued that a plugged-in sender can send.
    bool HasSenderWork() const;

    // How many of the coming ticks (at most `most`) can be left out without changing what the program does:
    // ticks in which nothing can happen (no read waiting, no sender at work or with work, no device busy),
    // up to the next tick at which a job that depends on time alone is due (the clock requests when a clock
    // source is chosen, the OEM folder scan, the housekeeping, the scanner's open of every second while it is
    // closed). 0 during start-up.
    std::uint64_t IdleTicksAhead(std::uint64_t most) const;
    // Counts that many ticks as run (the caller moves the clock on by as much).
    void SkipTicks(std::uint64_t count) { ticks_ += static_cast<std::uint32_t>(count); }

    // Who is told of each file the host software acknowledged (null: nobody). Any thread.
    void SetHostSentListener(HostSentListener* listener) { tcp_.SetHostSentListener(listener); }

    // Program end: no new transfer starts, running ones are ended (their sockets shut down, the worker
    // closes them).
    void Shutdown();

    std::uint32_t TickCount() const { return ticks_; }
    int StartUpState() const { return startUp_; }

  private:
    void StartUp(const core::SetupRecord& setup);
    void FirstTick();
    void QueueTestReads();
    void FTPExec();
    void Email();
    // The next tick number after `tick` that is a multiple of `period`.
    static std::uint64_t NextMultiple(std::uint64_t tick, std::uint64_t period);

    SchedulerParts parts_;
    DevicePort* const devices_;
    QueueSender* const email_;
    QueueSender* const ftp_;
    BluetoothTagPort* const bluetooth_;
    ClockRequestPort* const clockRequests_;
    OemFolderPort* const oem_;

    std::uint32_t ticks_ = 0;
    int startUp_ = 0;
    bool shutDown_ = false;
    ConnectionManager connections_;
    HostLink hostLink_;
    TcpSender tcp_;
    WorkerThread ftpWorker_;
    WorkerThread emailWorker_;
};

}  // namespace comm
