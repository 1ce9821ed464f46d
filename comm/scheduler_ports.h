#pragma once

#include "comm/send_result.h"
#include "comm/tcp_transfer.h"
#include "core/queues/output_queue.h"

// What the scheduler starts and ticks beside its own senders. Each port is plugged in by the wiring; one
// that is not plugged in is skipped (its messages stay queued). All calls are made on the main thread
// unless a member says otherwise.
namespace comm {

// The devices: the handheld RF reader, the link to the vehicle-mounted reader and the barcode scanner.
class DevicePort {
  public:
    virtual ~DevicePort() = default;
    virtual void StartRFReader() = 0;           // the third tick
    virtual void StartVehicleReaderLink() = 0;  // the third tick, when the vehicle reader is enabled
    virtual void ScannerTick() = 0;             // the third tick (opens the scanner), then every second
    virtual void VehicleReaderTick() = 0;       // every tick, when the vehicle reader is enabled
    virtual void RFReaderTick() = 0;            // every tick
    // True while no device can have anything to do before something from outside happens (a trigger, a
    // line from the vehicle reader): a long wait may then skip the ticks in between.
    virtual bool Idle() const = 0;
    // True while the barcode scanner is closed (not yet opened, or its open failed): the ScannerTick of every
    // second tries to open it, so a long wait must not skip those ticks.
    virtual bool ScannerClosed() const { return false; }
    // Before each tick of a program whose clock moves only when told (the headless program): lets the
    // devices' own threads, and the peers they wait for, catch up with the clock. Waits real time, a little.
    virtual void CatchUp() {}
};

// A sender whose worker thread the scheduler starts when messages of its kind are queued (e-mail, FTP).
class QueueSender {
  public:
    virtual ~QueueSender() = default;
    // The sender's worker thread: sends the queued messages of its kind once each, oldest first, and
    // finishes each one it is done with by its ticket.
    virtual void SendQueuedMessages() = 0;
    // The connection the scheduler's watchdog cuts off after a minute; null when the sender has none.
    virtual TcpTransfer* Transfer() = 0;
    // Main thread, right before the worker thread starts: the sender copies what its worker needs from
    // tables that only the main thread may read (the track tables) and makes the setup fixes that save.
    virtual void BeforeStart() {}
    // The program's end, from the main thread while the worker may be at work: ends the worker's blocking
    // calls that Transfer() does not reach, so that the worker finishes soon.
    virtual void Shutdown() {}
};

// The network tag transmit: one transfer of a type 24 message, on the TCP sender's worker thread, over the
// transfer it is given (connect on its client, watchdog.Started() once connected, Stopped() and Close() at
// the end). Result as the host link's (0 sent, 8 file missing: both finish the message; others keep it).
class NetworkTagTransmit {
  public:
    virtual ~NetworkTagTransmit() = default;
    virtual SendResult SendNetworkTagMessage(const core::QueuedMessage& message, TcpTransfer& transfer) = 0;
};

// The Bluetooth side of tag forwarding.
class BluetoothTagPort {
  public:
    virtual ~BluetoothTagPort() = default;
    virtual void OpenBluetoothTagPort() = 0;  // the third tick: opens the port and starts its reader thread
    virtual void SendBluetoothTagFile() = 0;  // every second
    // True while SendBluetoothTagFile has nothing to do (no message waiting to be written or acknowledged).
    virtual bool Idle() const = 0;
    // Program end: ends the reader thread's blocked calls.
    virtual void Shutdown() = 0;
};

// The clock requests to the host software and to the internet time service.
class ClockRequestPort {
  public:
    virtual ~ClockRequestPort() = default;
    virtual void StartHostClockRequest() = 0;  // every 12 seconds
    virtual void StartNistClockRequest() = 0;  // every 12 seconds, after the host's
    // True while a clock request thread is running (a headless wait then runs at real speed).
    virtual bool Busy() const = 0;
    // True while no request can start (no clock source chosen): the 12-second ticks may be skipped.
    virtual bool Idle() const = 0;
    // Program end: ends the requests' blocked calls.
    virtual void Shutdown() = 0;
};

// The OEM transmit folder, scanned every minute.
class OemFolderPort {
  public:
    virtual ~OemFolderPort() = default;
    virtual void ScanOemFolder() = 0;
};

}  // namespace comm
