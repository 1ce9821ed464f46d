#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/serial_port.h"
#include "tools/vehicle_reader_simulator.h"

namespace tools {

// Puts a simulated vehicle reader on a wire: the master side of a new pseudo-terminal (the program opens
// the slave's path as its serial port), or a serial device. A thread of its own answers every command as it
// comes. The counters let a test wait until every byte sent has been answered.
class ReaderSimulatorHost {
  public:
    explicit ReaderSimulatorHost(ReaderSimulatorOptions options);
    ~ReaderSimulatorHost();

    ReaderSimulatorHost(const ReaderSimulatorHost&) = delete;
    ReaderSimulatorHost& operator=(const ReaderSimulatorHost&) = delete;

    // A new pseudo-terminal; its slave's path is DevicePath(). The errno of a failure, 0 on success.
    int OpenPty();
    // A serial device at 9600 baud. The errno of a failure, 0 on success.
    int OpenPort(const std::string& path);
    const std::string& DevicePath() const { return path_; }
    // The device goes away (a Bluetooth link drops): the wire is closed; reads on its other side fail.
    void CloseDevice();

    ReaderSimulator& Reader() { return reader_; }
    std::uint64_t BytesRead() const { return bytesRead_.load(); }
    std::uint64_t BytesWritten() const { return bytesWritten_.load(); }

  private:
    void Run();
    void StopThread();

    ReaderSimulator reader_;
    std::string path_;
    int master_ = -1;
    std::unique_ptr<platform::SerialPort> port_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<std::uint64_t> bytesWritten_{0};
    std::thread thread_;
};

}  // namespace tools
