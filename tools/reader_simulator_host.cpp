#include "tools/reader_simulator_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace tools {

namespace {

// The longest single wait on the pseudo-terminal, and so about how long a stop can go unnoticed
// there.
constexpr int kPollMs = 50;

}  // namespace

ReaderSimulatorHost::ReaderSimulatorHost(ReaderSimulatorOptions options) : reader_(std::move(options)) {}

// The thread must be joined here: it uses the members, and destroying a joinable std::thread ends
// the program.
ReaderSimulatorHost::~ReaderSimulatorHost() { CloseDevice(); }

int ReaderSimulatorHost::OpenPty() {
    CloseDevice();
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return errno;
    // The slave stays as the program's serial port will set it; until the program opens it, what the
    // reader sends is not echoed back to it.
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        (void)tcsetattr(slave, TCSANOW, &tio);  // a terminal left cooked only echoes; the program sets it raw
    }
    ::close(slave);
    // Neither can fail on a descriptor just opened here.
    (void)fcntl(master_, F_SETFD, FD_CLOEXEC);
    (void)fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);  // as above
    path_ = name;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return 0;
}

int ReaderSimulatorHost::OpenPort(const std::string& path) {
    CloseDevice();
    // The port stays local until it is opened and set up, so a failure leaves port_ empty and no
    // thread running.
    auto port = std::make_unique<platform::SerialPort>();
    if (const platform::SerialResult opened = port->Open(path); !opened.ok()) return opened.error;
    if (const platform::SerialResult set = port->SetLineState(platform::SerialLineSettings{}); !set.ok()) {
        return set.error;
    }
    port->SetReadTimeouts({10, kPollMs});
    port_ = std::move(port);
    path_ = path;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return 0;
}

// The thread is stopped first, as it may be polling master_. Calling this again, or with nothing
// open, does nothing more.
void ReaderSimulatorHost::CloseDevice() {
    StopThread();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    if (port_) port_->Close();
    port_.reset();
}

void ReaderSimulatorHost::StopThread() {
    stop_ = true;
    if (port_) port_->Close();  // wakes its read
    if (thread_.joinable()) thread_.join();
}

void ReaderSimulatorHost::Run() {
    std::uint8_t buffer[512];
    while (!stop_.load()) {
        std::size_t got = 0;
        if (port_) {
            const platform::SerialResult r = port_->Read(std::span(buffer, sizeof buffer));
            if (!r.ok()) return;
            got = r.bytes;
        } else {
            pollfd fd{master_, POLLIN, 0};
            const int ready = poll(&fd, 1, kPollMs);
            if (ready < 0 && errno != EINTR) return;
            if (ready <= 0) continue;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            // No program has the slave open (yet, or any more): wait for one.
            if (n < 0 && errno == EIO) {
                (void)poll(nullptr, 0, kPollMs);  // only a pause: an interrupted one just ends sooner
                continue;
            }
            if (n <= 0) continue;
            got = static_cast<std::size_t>(n);
        }
        if (got == 0) continue;
        const std::string reply = reader_.Receive(std::span<const std::uint8_t>(buffer, got));
        std::size_t sent = 0;
        while (sent < reply.size() && !stop_.load()) {
            if (port_) {
                const platform::SerialResult w = port_->Write(
                    std::span(reinterpret_cast<const std::uint8_t*>(reply.data()) + sent, reply.size() - sent), 1000);
                sent += w.bytes;
                if (!w.ok()) break;
            } else {
                const ssize_t n = ::write(master_, reply.data() + sent, reply.size() - sent);
                if (n > 0) {
                    sent += static_cast<std::size_t>(n);
                } else if (n < 0 && errno == EAGAIN) {
                    pollfd fd{master_, POLLOUT, 0};
                    (void)poll(&fd, 1, kPollMs);  // the program is slow to read
                } else {
                    break;
                }
            }
        }
        bytesWritten_ += sent;
        // Counted last: a byte read counts once its reply is on the wire.
        bytesRead_ += got;
    }
}

}  // namespace tools
