#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/mutex.h"

struct termios;

namespace platform {

// The outcome of a serial port operation: the errno of the failure, 0 for success.
struct [[nodiscard]] SerialResult {
    int error = 0;
    std::size_t bytes = 0;  // bytes read or written (also those moved before a failure)

    bool ok() const { return error == 0; }
};

// How long a read waits, modelled on the handheld's serial ports: it returns when the buffer is full, when
// `intervalMs` pass after a byte without the next one, or when `totalMs` have passed since the read began
// (with no byte at all it returns empty, without an error, at that point).
struct SerialReadTimeouts {
    int intervalMs = 10;
    int totalMs = 1000;
};

enum class SerialParity { kNone, kOdd, kEven };

// The line of the peers the program speaks to: that speed, data bits, parity (sent, never checked on
// receive) and stop bits, 8N1 unless told; no hardware or software flow control, raw bytes both ways (no
// echo, no line-end translation, no control characters), the modem lines DTR and RTS held as given.
struct SerialLineSettings {
    int baudRate = 9600;
    bool dtr = false;
    bool rts = false;
    int byteSize = 8;  // 5 to 8 data bits
    SerialParity parity = SerialParity::kNone;
    int stopBits = 1;  // 1 or 2
};

// Makes the attributes those of a raw line with the settings (what SetLineState applies); 0, or EINVAL for a
// speed, a byte size or a stop bit count the line cannot have.
int SetRawLineAttributes(termios& tio, const SerialLineSettings& settings);

// One serial device on termios: a Bluetooth serial link (/dev/rfcommN), a USB adapter or, in tests, the
// slave side of a pseudo-terminal.
//
// Safe to use from several threads: typically a receive thread blocks in Read while the user-interface
// thread writes, and either of them closes or reopens the port. Close (and the Open of another device)
// wakes a Read or Write in progress, which then fails with ECANCELED, and waits until it has left the
// descriptor before closing it, so a descriptor is never closed under a thread that still uses it.
class SerialPort {
  public:
    SerialPort();
    ~SerialPort();

    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Closes the device open now, then opens `path` for reading and writing: an existing device only
    // (nothing is created), never as the controlling terminal, and not shared: while this port holds it,
    // another port's Open of the same device fails with EBUSY.
    SerialResult Open(const std::string& path);
    // Reads the line's present settings: fails (ENOTTY) when the device is no serial line.
    SerialResult GetLineState();
    // Applies the settings; the receive and transmit buffers of the line are emptied. EINVAL for a speed, a
    // byte size or a stop bit count the line cannot have.
    SerialResult SetLineState(const SerialLineSettings& settings);
    void SetReadTimeouts(const SerialReadTimeouts& timeouts);

    // Reads what arrives within the read time-outs into `buffer`. EBADF when the port is closed, EIO when
    // the device went away (a Bluetooth link dropped, the other side of a pseudo-terminal closed).
    SerialResult Read(std::span<std::uint8_t> buffer);
    // Writes every byte, waiting at most `timeoutMs` for the line to take them (ETIMEDOUT otherwise, with
    // the number of bytes sent so far).
    SerialResult Write(std::span<const std::uint8_t> bytes, int timeoutMs);

    // Closes the device; does nothing when none is open.
    void Close();
    bool IsOpen() const;

  private:
    // Marks the calling thread as using the descriptor; -1 when the port is closed.
    int Enter();
    void Leave();
    void CloseLocked(platform::MutexLock& lock) REQUIRES(mutex_);

    mutable platform::Mutex mutex_;
    std::condition_variable idle_;
    int fd_ GUARDED_BY(mutex_) = -1;
    int users_ GUARDED_BY(mutex_) = 0;  // Read and Write calls inside the descriptor now
    int wakeFd_ = -1;                   // an eventfd that tells those calls to give up
    SerialReadTimeouts timeouts_;
};

}  // namespace platform
