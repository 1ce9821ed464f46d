#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "platform/clock.h"
#include "platform/rfid_api.h"
#include "platform/shell.h"
#include "platform/ui_events.h"
#include "tags/raw_read_queue.h"

namespace devices {

// The read cycle of the handheld's RF reader, as the status screens show it.
enum RFReadState : int {
    kReadIdle = 0,          // no read cycle: the screens show their normal content
    kReading = 1,           // trigger pressed, inventories running: "Reading Tag"
    kReadNoTag = 2,         // the last cycle ended without a tag: "No Tag Read"; a new press is ignored
    kReadNoTagRearmed = 3,  // as NoTag, but a clock second has passed since the release: a press starts a cycle
};

// A copy of the reader's status record.
struct RFReaderStatus {
    int readerInactive = 1;         // 1 when the reader could not be opened or has been closed
    int triggerHeld = 0;            // 1 from trigger press until release (or a reader error)
    std::uint32_t releaseTime = 0;  // local seconds of the last trigger release
    std::string lastLogText;        // the last status text given to LogRFStatus
    int lastLogRepeats = 0;         // how many times in a row it was given
};

// Whether a barcode scan runs now (the scanner answers; user-interface thread).
class ScanProgress {
  public:
    virtual ~ScanProgress() = default;
    virtual bool ScanInProgress() const = 0;
};

// The handheld's own RF reader: opened once at start, it turns trigger presses into read cycles. A reader
// thread runs the inventories while the trigger is held, until a tag answers or the trigger is released,
// and hands every tag of the answering inventory to the raw-read queue (source 12, encoding 4, one read
// time for the cycle); decoding happens later on the timer. Holding the trigger after a read does not read
// again: it must be released and pressed anew.
//
// Threads: the operations are for the user-interface thread, except RFReaderThread (the reader thread
// the object owns) and OnRfidTrigger (the RFID driver's thread, which only posts the trigger event to the
// user-interface thread). The read state and the status fields are atomic: each thread writes only the
// fields its steps name. Every reference must outlive the object; the destructor closes the reader and
// stops its thread.
class RfReader final : public platform::RfidTriggerCallback {
  public:
    struct Parts {
        platform::RfidApi& api;
        platform::UiEventPoster& events;
        tags::RawReadQueue& rawReads;
        core::Diagnostics& diagnostics;
        const platform::Clock& clock;
        core::DeviceWaker& waker;
        platform::Shell& shell;
        const core::OptionsRecord& options;
    };

    explicit RfReader(const Parts& parts);
    ~RfReader() override;

    RfReader(const RfReader&) = delete;
    RfReader& operator=(const RfReader&) = delete;

    // Set once by the wiring (null: no scanner).
    void AttachScanner(const ScanProgress* scanner) { scanner_ = scanner; }

    // Started once by the scheduler: opens the reader and starts the reader thread (later calls do nothing).
    void StartRFReader();
    // Opens the reader and registers the trigger callback; "RF reader is active", or readerInactive 1.
    void OpenRFReader();
    // At quit: unregisters the trigger callback, powers the reader down and closes it.
    void CloseRFReader();
    // The barcode scanner switches the trigger callback off while it scans.
    enum class Trigger { Off, On };
    void EnableRFTrigger(Trigger trigger);

    // Trigger events, as the main window delivers them (the RF trigger event, or the F13 and F15 keys).
    void RFTriggerDown();
    void RFTriggerUp();
    // Every timer tick, after the intake: ages "No Tag Read".
    void RFReaderTick();
    // A status line for the communication log, written only when a different text follows, with its count.
    void LogRFStatus(std::string_view text);

    int RFReadState() const { return readState_.load(); }
    // A tap on the main screen ends a "Reading Tag" or "No Tag Read" display: the read state becomes Idle.
    void EndReadDisplay() { readState_.store(kReadIdle); }
    RFReaderStatus GetRFReaderStatus() const;
    // How many "Reading Tag" displays trigger presses have started since the start: a tag in the field can
    // end a display before anyone looks at the read state, and a front end that reports the displays one by
    // one still reports it. Any thread.
    std::uint32_t ReadDisplaysStarted() const { return readDisplaysStarted_.load(); }
    // True when the reader thread waits for a trigger press and no cycle is due: what a driver of the
    // program's clock waits for before it lets time go on. Any thread.
    bool CycleSettled() const { return parked_.load() && readState_.load() != kReading; }
    // True while the reader thread runs a cycle (its pauses then are the cycle's own). Any thread.
    bool InCycle() const { return !parked_.load(); }
    // True while the reader thread waits: for a trigger press with no cycle due, or inside a cycle for a
    // time of the program's clock yet to come (an inventory or a pause that the clock ends). A driver of the
    // program's clock moves the clock on only then: inside an inventory that answers at once, or just before
    // a pause, the thread is not waiting, and a clock moved then would make the cycle take a tick longer.
    // Any thread.
    bool ThreadWaiting() const;
    // The reads the raw-read queue has taken from this reader since its start. Any thread.
    int QueuedReads() const { return queuedReads_.load(); }

    // The RFID driver's trigger callback: posts the trigger event (first parameter the state) and returns
    // whether the post succeeded. Touches nothing else.
    int OnRfidTrigger(int state) override;

  private:
    void RFReaderThread();
    // One read cycle from the trigger press: the inventories, then the tags of the answering one queued.
    void ReadCycle();
    void QueueTag(const platform::RfidTagEntry& tag, std::uint32_t readTime);
    void ToForeground();

    Parts parts_;
    const ScanProgress* scanner_ = nullptr;

    std::atomic<int> readState_{kReadIdle};
    std::atomic<std::uint32_t> readDisplaysStarted_{0};
    std::atomic<int> readerInactive_{1};
    std::atomic<int> triggerHeld_{0};
    std::atomic<std::uint32_t> releaseTime_{0};
    std::string lastLogText_;  // user-interface thread only
    int lastLogRepeats_ = 0;

    std::atomic<platform::RfidHandle> handle_{0};
    platform::RfidRegistration registration_ = 0;  // user-interface thread only

    std::unique_ptr<platform::RfidInventory> inventory_;  // the reader thread's
    std::atomic<bool> parked_{true};
    std::atomic<int> queuedReads_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
};

}  // namespace devices
