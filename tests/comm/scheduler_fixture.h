#pragma once

// The scheduler wired to real parts: a whole store over a temp data folder (real data files and logs), the
// raw-read queue, tag formats, decoder and intake (reads are counted by recording handlers), the
// housekeeping, a fake clock and a fixed network identity. Ports are recorders that note the tick of every
// call. Ticks run as the headless program runs them: the clock moves 100 ms per tick, and while a worker is
// busy a tick also waits that long in real time, so a worker's transfer is never outrun by program time.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comm/scheduler.h"
#include "core/housekeeping/device_waker.h"
#include "core/housekeeping/housekeeping.h"
#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "platform/host_identity.h"
#include "tags/intake.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"
#include "tests/support/recording_power.h"
#include "tests/support/store_fixture.h"

namespace commtest {

class CountingHandlers final : public tags::TagHandlers {
  public:
    void NewCarTagRead(const tags::TagRead&) override { ++vehicles; }
    void NewNotCarTagRead(const tags::TagRead&) override { ++others; }
    core::DecodedTagRecord NewTTCTagRead(const tags::TagRead& read) override {
        ++others;
        return read.tag;
    }
    void SiteVehicleTagRead(int, const tags::TagRead&) override { ++others; }
    void SiteOtherTagRead(int, const tags::TagRead&) override { ++others; }
    int vehicles = 0;
    int others = 0;
};

class NoForwarders final : public tags::TagForwarders {
  public:
    void ForwardBluetoothTag(const core::DecodedTagRecord&) override {}
    void ForwardNetworkTag(const core::DecodedTagRecord&) override {}
};

// Notes the tick of each call, by name.
class CallLog {
  public:
    explicit CallLog(const comm::Scheduler*& scheduler) : scheduler_(scheduler) {}
    void Note(const std::string& name) { calls.push_back({name, scheduler_ ? scheduler_->TickCount() : 0}); }
    std::vector<std::uint32_t> TicksOf(const std::string& name) const {
        std::vector<std::uint32_t> ticks;
        for (const auto& c : calls) {
            if (c.name == name) ticks.push_back(c.tick);
        }
        return ticks;
    }
    struct Call {
        std::string name;
        std::uint32_t tick;
    };
    std::vector<Call> calls;

  private:
    const comm::Scheduler*& scheduler_;
};

class RecordingDevices final : public comm::DevicePort {
  public:
    explicit RecordingDevices(CallLog& log) : log_(log) {}
    void StartRFReader() override { log_.Note("StartRFReader"); }
    void StartVehicleReaderLink() override { log_.Note("StartVehicleReaderLink"); }
    void ScannerTick() override { log_.Note("ScannerTick"); }
    void VehicleReaderTick() override { log_.Note("VehicleReaderTick"); }
    void RFReaderTick() override { log_.Note("RFReaderTick"); }
    bool Idle() const override { return idle; }
    bool ScannerClosed() const override { return scannerClosed; }
    bool idle = true;
    bool scannerClosed = false;

  private:
    CallLog& log_;
};

class RecordingBluetooth final : public comm::BluetoothTagPort {
  public:
    explicit RecordingBluetooth(CallLog& log) : log_(log) {}
    void OpenBluetoothTagPort() override { log_.Note("OpenBluetoothTagPort"); }
    void SendBluetoothTagFile() override { log_.Note("SendBluetoothTagFile"); }
    bool Idle() const override { return true; }
    void Shutdown() override {}

  private:
    CallLog& log_;
};

class RecordingClock final : public comm::ClockRequestPort {
  public:
    explicit RecordingClock(CallLog& log) : log_(log) {}
    void StartHostClockRequest() override { log_.Note("StartHostClockRequest"); }
    void StartNistClockRequest() override { log_.Note("StartNistClockRequest"); }
    bool Busy() const override { return false; }
    bool Idle() const override { return idle; }
    void Shutdown() override {}
    bool idle = false;

  private:
    CallLog& log_;
};

class RecordingOem final : public comm::OemFolderPort {
  public:
    explicit RecordingOem(CallLog& log) : log_(log) {}
    void ScanOemFolder() override { log_.Note("ScanOemFolder"); }

  private:
    CallLog& log_;
};

struct SchedulerWorld {
    // accounts: "maker accounts.conf" as the store reads it at its start.
    explicit SchedulerWorld(core::OptionsRecord options = core::DefaultOptionsRecord(),
                            const core::MakerAccounts& accounts = {})
        : store(MakeStore(options, accounts)),
          formats(store->diag),
          decoder(formats, store->diag),
          rawReads(store->diag),
          waker(power, store->Settings().GetOptionsRecord()),
          intake(rawReads, formats, decoder, store->diag, store->clock, store->Settings().GetOptionsRecord(), waker,
                 handlers, forwarders),
          housekeeping(store->diag, store->folder, store->clock, store->Settings(), store->store->GetOutputQueue(),
                       store->Vehicles()),
          identity(platform::HostIdentity{true, true, "handheld7", "192.168.1.44"}) {
        store->store->LoadAtStart();
        formats.BuildTagFormats(options.CustomerCode);
        Plug({});
    }
    // The scheduler built anew with these ports, before its first tick (the program builds it with its ports).
    void Plug(const comm::SchedulerPorts& ports) {
        if (scheduler != nullptr && scheduler->TickCount() != 0) ADD_FAILURE() << "ports are plugged before a tick";
        watched = nullptr;
        scheduler.reset();
        scheduler = std::make_unique<comm::Scheduler>(
            comm::SchedulerParts{store->diag, store->clock, store->folder, store->Settings(), Queue(),
                                 store->store->GetStoreFiles(), intake, rawReads, housekeeping, identity},
            ports);
        watched = scheduler.get();
    }
    ~SchedulerWorld() {
        watched = nullptr;
        scheduler.reset();
    }

    static std::unique_ptr<testsupport::StoreFixture> MakeStore(const core::OptionsRecord& options,
                                                                const core::MakerAccounts& accounts) {
        auto made = std::make_unique<testsupport::StoreFixture>(options);
        made->accounts = accounts;
        made->Restart(false);
        return made;
    }

    core::OutputQueue& Queue() { return store->store->GetOutputQueue(); }

    // One tick 100 ms after the last; while a worker is busy the tick also waits that long in real time.
    void Tick() {
        if (scheduler->AnyWorkerBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(comm::kTickMs));
        store->clock.AdvanceMs(comm::kTickMs);
        scheduler->TimerExec();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    // Ticks until the condition holds (at most `most` ticks); true when it did.
    template <typename Condition>
    bool TickUntil(Condition done, int most = 600) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }

    // A queued message of the type naming a file of the data folder, created that many seconds ago.
    int QueueMessage(int type, const std::string& file, std::uint32_t age = 1) {
        core::OutputMessage m = core::EmptyOutputMessage();
        m.messageType = type;
        m.creationTime = platform::LocalStamp32(store->clock) - age;
        core::SetText(m.fileToSend, file.c_str());
        core::SetText(m.sourceFileName, file.c_str());
        return Queue().AddOutMessage(m).value_or(-1);  // -1: the queue is full
    }

    void PointHostAt(const char* address, int port) {
        core::HostSetupRecord host{};
        core::SetText(host.serverIpAddress, address);
        host.serverPort = port;
        store->Settings().UpdateHostSetupData(host);
    }

    std::unique_ptr<testsupport::StoreFixture> store;
    tags::TagFormatTable formats;
    tags::TagDecoder decoder;
    tags::RawReadQueue rawReads;
    testsupport::RecordingPower power;
    core::DeviceWaker waker;
    CountingHandlers handlers;
    NoForwarders forwarders;
    tags::Intake intake;
    core::Housekeeping housekeeping;
    platform::FixedHostIdentity identity;
    const comm::Scheduler* watched = nullptr;
    CallLog log{watched};
    std::unique_ptr<comm::Scheduler> scheduler;
};

}  // namespace commtest
