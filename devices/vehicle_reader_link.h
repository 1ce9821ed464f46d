#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/queues/line_queues.h"
#include "core/records/options_record.h"
#include "core/settings/settings.h"
#include "devices/vehicle_reader_framer.h"
#include "devices/vehicle_reader_model_reply.h"
#include "inventory/vehicle_reader_port.h"
#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/serial_port.h"
#include "platform/shell.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"

namespace devices {

inline constexpr int kVehicleReaderEntries = 2;

// Run-time status of one vehicle-mounted reader (kept in memory only).
struct VehicleReaderStatus {
    int linkState = 0;                   // 5 the reader answered the last exchange, 4 it did not, 0 not known yet
    int commandState = 0;                // state of the command/reply machine, 0 idle
    std::uint32_t lastConfigTime = 0;    // seconds: the daily configuration (while it runs: its start + 300)
    std::uint32_t lastClockSetTime = 0;  // seconds: the reader's clock last set
    std::uint32_t lastPollTick = 0;      // ticks: the last poll ended
    std::uint32_t lastContactTime = 0;   // seconds: the last exchange that succeeded (now - 15 after a failure)
    std::uint32_t deadlineTick = 0;      // ticks: by when the awaited reply must have come
    std::uint8_t portFailed = 1;         // 1 while the port cannot be opened or configured
};

// What the receive thread is doing, for a driver that lets it catch up with the program's clock.
enum class ReceiveActivity { Reading, Cutting, Pausing, Retrying };

// The link to the vehicle-mounted AEI reader over a serial port (the Bluetooth serial link "COM2:", whose
// device path a setting chooses). A receive thread cuts the reader's bytes into lines and queues them; on
// the 100 ms timer a command/reply machine keeps the link alive, sets the reader's clock and frequency,
// reads its model, version and serial number, and polls it for buffered tag reports, each of which goes to
// the vehicle-reader tag handling. Reply deadlines count the machine's own ticks.
//
// Threads: StartVehicleReaderLink, CloseVehicleReaderPort, VehicleReaderTick and the other operations are
// for the user-interface thread (the only one that writes to the port); the receive thread fills the line
// queue and reopens a lost port. The status entries are guarded by one lock and changed field by field, so
// the thread's portFailed and the machine's fields never overwrite each other. Every reference must outlive
// the object; the destructor closes the port and stops the thread.
class VehicleReaderLink {
  public:
    struct Parts {
        core::VehicleReaderLineQueue& lines;
        core::Diagnostics& diagnostics;
        core::Settings& settings;
        const platform::Clock& clock;
        core::DeviceWaker& waker;
        platform::Shell& shell;
        const core::OptionsRecord& options;
        const tags::TagFormatTable& formats;
        const tags::TagDecoder& decoder;
        inventory::VehicleReaderTagHandlers& handlers;
        std::string devicePath;  // the device that "COM2:" names
    };

    explicit VehicleReaderLink(Parts parts);
    ~VehicleReaderLink();

    VehicleReaderLink(const VehicleReaderLink&) = delete;
    VehicleReaderLink& operator=(const VehicleReaderLink&) = delete;

    // On the scheduler's third tick when the link is switched on, and when it is switched on later: opens
    // the port and starts the receive thread (which, once started, runs until the link is destroyed).
    void StartVehicleReaderLink();
    // Closes the port and opens it again with the line settings of the reader.
    void OpenVehicleReaderPort();
    // The link switched off, or the program quitting: the port is closed and stays closed until the next
    // StartVehicleReaderLink.
    void CloseVehicleReaderPort();

    // Every timer tick while the link is switched on: picks the next command sequence, then advances the
    // machine by the lines waiting.
    void VehicleReaderTick();
    void RunVehicleReaderCommands();
    void SendVehicleReaderCommand(std::string_view text);

    VehicleReaderStatus GetReaderStatus(int index) const;
    // Stores every field but portFailed (the port's own); repaints and shows the About screen as the link
    // state changes. Index above 1: a Data Trap, nothing stored.
    void UpdateReaderStatus(int index, const VehicleReaderStatus& status);
    std::uint32_t TickCount() const { return tickCount_; }
    // Between StartVehicleReaderLink and CloseVehicleReaderPort. Any thread.
    bool Enabled() const { return enabled_.load(); }
    // True while a command waits for its reply and no line has come in the meantime. User-interface thread.
    bool AwaitingReply() const;

    // For a driver of the program's clock: the bytes the port has taken and given, and what the receive
    // thread does now. Any thread.
    std::uint64_t BytesSent() const { return bytesSent_.load(); }
    std::uint64_t BytesReceived() const { return bytesReceived_.load(); }
    ReceiveActivity Activity() const { return activity_.load(); }
    // Waits, in real time and at most `milliseconds`, until the port has taken more than `seen` bytes in all;
    // false when none came. A headless run lets the reader answer this way within the tick that awaits it.
    bool WaitForBytesReceived(std::uint64_t seen, int milliseconds) const;

  private:
    struct Reply {
        int slot;
        std::string text;
        core::ReceiveQueueEntry entry;
    };

    void VehicleReaderThread();
    // One read of the port and the lines it completed; false when the port failed.
    bool ReceiveOnce();
    void LogVehicleReaderLine(std::string_view text);
    void QueueLine(const std::string& line, std::uint32_t readTime);
    enum class PortHandle { Keep, Close };
    void PortFailed(std::string_view text, PortHandle handle);
    void SetPortFailed(std::uint8_t failed);

    // The oldest waiting line that `awaited` accepts; the lines before it are removed. Nothing when none
    // has come.
    template <typename Accept>
    std::optional<Reply> TakeReply(Accept awaited);
    // One step of the machine for the reader's state (devices/vehicle_reader_states.h): one function per
    // command sequence; the states that only await "#Done" and send the next command are a table.
    void HandleState(int index, VehicleReaderStatus& status);
    bool TimedOut(const VehicleReaderStatus& status) const;
    void CheckLink(VehicleReaderStatus& status);
    void AwaitClose(int index, VehicleReaderStatus& status);
    void Poll(int index, VehicleReaderStatus& status);
    void SetClock(VehicleReaderStatus& status);
    void Configure(int index, VehicleReaderStatus& status);
    void Send(VehicleReaderStatus& status, std::string_view text, int nextState, std::uint32_t deadlineTicks = 50);
    // Whether a failed command sequence first tells the reader to close ("#00").
    enum class CloseCommand { None, Send };
    void Fail(VehicleReaderStatus& status, CloseCommand close);
    void Done(VehicleReaderStatus& status);
    void FrequencyRetry(int index, VehicleReaderStatus& status);
    std::string FrequencyCommand(int index);
    void ModelReplyReceived(int index, const std::string& line);
    void TagReport(int index, const Reply& reply);

    Parts parts_;
    platform::SerialPort port_;
    VehicleReaderFramer framer_;  // the receive thread's

    mutable platform::Mutex statusMutex_;
    std::array<VehicleReaderStatus, kVehicleReaderEntries> status_ GUARDED_BY(statusMutex_){};

    std::uint32_t tickCount_ = 0;  // user-interface thread
    std::uint32_t now_ = 0;        // the seconds of the running machine step
    platform::LocalTime localNow_;

    std::atomic<bool> enabled_{false};  // between Start and Close: the thread may (re)open the port
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> bytesSent_{0};
    std::atomic<std::uint64_t> bytesReceived_{0};
    // Guards no data (bytesReceived_ is atomic): the lock of the wait for received bytes.
    mutable platform::Mutex receivedMutex_;
    mutable std::condition_variable received_;
    std::atomic<ReceiveActivity> activity_{ReceiveActivity::Retrying};
    std::thread thread_;
};

}  // namespace devices
