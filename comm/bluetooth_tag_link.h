#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>

#include "comm/scheduler_ports.h"
#include "core/logs/diagnostics.h"
#include "core/queues/line_queues.h"
#include "core/queues/output_queue.h"
#include "core/settings/maker_accounts.h"
#include "core/settings/settings.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/serial_port.h"
#include "platform/shell.h"

namespace comm {

// Tag forwarding to a Bluetooth-paired device over a serial port: the port "COM<n>:" of the Bluetooth tag
// setup (its device path from "maker accounts.conf"), a reader thread that collects the device's reply lines
// into the receive queue, and the once-a-second sender that writes the oldest type 10 message to the port
// and, when the setup asks for acknowledgements, waits up to 10 seconds for "ACK,<number>".
//
// Threads: OpenBluetoothTagPort, SendBluetoothTagFile, Idle and Shutdown are for the main thread; the reader
// thread reopens a failed port itself and fills the receive queue, which the sender empties. The pauses of
// the reader (2 s between attempts to reopen, 200 ms after each line) and the 10-second wait run on the
// program's clock. Everything referenced must outlive the link; the destructor ends the reader thread.
class BluetoothTagLink final : public BluetoothTagPort {
  public:
    struct Parts {
        core::Diagnostics& diagnostics;
        const platform::Clock& clock;
        platform::Shell& shell;
        const core::Settings& settings;
        const core::MakerAccounts& accounts;  // the device path of each serial port
        core::OutputQueue& queue;
        const platform::DataFolder& folder;
    };

    explicit BluetoothTagLink(const Parts& parts);
    ~BluetoothTagLink() override;
    BluetoothTagLink(const BluetoothTagLink&) = delete;
    BluetoothTagLink& operator=(const BluetoothTagLink&) = delete;

    // The third tick: when Bluetooth tag transmit is enabled, opens the port and starts the reader thread
    // (which keeps trying a port that could not be opened). A port not enabled is never touched: its number
    // may be another device's.
    void OpenBluetoothTagPort() override;

    // Every second: writes the oldest Bluetooth tag message to the port (at most its first 101 bytes) and
    // either finishes it at once or, with acknowledgements, waits for the device's "ACK,%04d" of its number.
    // An acknowledgement that does not come within 10 seconds leaves the message queued; it is written again.
    // Does nothing while the port is not active.
    void SendBluetoothTagFile() override;

    // True while the sender has nothing to do: no message written and waiting, none of type 10 queued.
    bool Idle() const override;
    // Program end: the reader thread ends and the port is closed.
    void Shutdown() override;
    // The Bluetooth tag setup was changed: the reader thread ends and the port is closed, then opened again
    // with the new setup when the transmit is enabled. A message waiting for its acknowledgement stays
    // queued and is written again. Not after Shutdown at the program's end.
    void ReopenBluetoothTagPort();

    // The replies received from the paired device (for the sender; open for the program's state).
    core::BluetoothReceiveQueue& ReceiveQueue() { return received_; }
    // 1 when the port could not be opened or a read failed (shown on the About screen).
    bool PortFailed() const { return portFailed_.load(std::memory_order_acquire); }

  private:
    // Opens and sets up the port; any thread. True when the port is active.
    bool OpenPort();
    // Writes the bytes as they are; logged as sent. False after "Bluetooth comm write error".
    bool WritePort(std::string_view bytes);
    void ReadReplies();
    // Takes the complete lines out of the buffer into the receive queue.
    void TakeLines(std::string& buffer);

    Parts parts_;
    platform::SerialPort port_;
    core::BluetoothReceiveQueue received_;
    std::atomic<bool> portFailed_{false};
    std::atomic<bool> stopping_{false};

    // The sender's state (main thread).
    struct Awaited {
        core::MessageTicket ticket;
        int number = 0;               // the message number the acknowledgement names
        std::uint64_t writtenMs = 0;  // the tick count when the message was written
    };
    std::optional<Awaited> awaited_;  // state 1; none is state 0

    std::thread reader_;  // last: ends before what it uses goes
};

}  // namespace comm
