#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

int MsUntil(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

speed_t SpeedCode(int baudRate) {
    switch (baudRate) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B0;
    }
}

// CS5 is 0: a size the line cannot have is told apart by `ok`.
tcflag_t SizeCode(int byteSize, bool& ok) {
    ok = byteSize >= 5 && byteSize <= 8;
    switch (byteSize) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            return 0;
    }
}

// Sets or clears modem lines. A pseudo-terminal has none: there the request is refused with ENOTTY or
// EINVAL, and there is nothing to hold off.
int SetModemLine(int fd, int line, bool on) {
    if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0) return 0;
    return errno == ENOTTY || errno == EINVAL ? 0 : errno;
}

// Waits for `events` on the descriptor or the wake-up; 0 when the descriptor is ready, ETIMEDOUT,
// ECANCELED for the wake-up, EIO when the device hung up with nothing left to read.
int WaitFor(int fd, int wakeFd, short events, int timeoutMs) {
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        const int n = poll(fds, 2, timeoutMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ETIMEDOUT;
        if (fds[1].revents != 0) return ECANCELED;
        if ((fds[0].revents & events) != 0) return 0;
        if ((fds[0].revents & POLLNVAL) != 0) return EBADF;
        return EIO;  // POLLHUP or POLLERR without data
    }
}

}  // namespace

SerialPort::SerialPort() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SerialPort::~SerialPort() {
    Close();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

SerialResult SerialPort::Open(const std::string& path) {
    platform::MutexLock lock(mutex_);
    CloseLocked(lock);
    if (wakeFd_ < 0) return {EMFILE};
    // Non-blocking: the open must not wait for a carrier, and reads and writes wait in poll, where a Close
    // can wake them.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {errno};
    // Not shared: the advisory lock keeps out every other port of every process that asks for it;
    // TIOCEXCL keeps out other openers (except privileged ones) as far as the driver supports it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return {error};
    }
    (void)ioctl(fd, TIOCEXCL);  // the advisory lock above already keeps other users of this program out
    fd_ = fd;
    return {};
}

SerialResult SerialPort::GetLineState() {
    platform::MutexLock lock(mutex_);
    if (fd_ < 0) return {EBADF};
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return {errno};
    return {};
}

int SetRawLineAttributes(termios& tio, const SerialLineSettings& settings) {
    const speed_t speed = SpeedCode(settings.baudRate);
    bool sizeOk = false;
    const tcflag_t size = SizeCode(settings.byteSize, sizeOk);
    if (speed == B0 || !sizeOk || (settings.stopBits != 1 && settings.stopBits != 2)) return EINVAL;
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= size | CLOCAL | CREAD;
    if (settings.parity != SerialParity::kNone) tio.c_cflag |= PARENB;
    if (settings.parity == SerialParity::kOdd) tio.c_cflag |= PARODD;
    if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
    // Reads wait in poll; the driver itself returns whatever it holds.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return errno;
    return 0;
}

SerialResult SerialPort::SetLineState(const SerialLineSettings& settings) {
    platform::MutexLock lock(mutex_);
    if (fd_ < 0) return {EBADF};
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return {errno};
    if (const int error = SetRawLineAttributes(tio, settings)) return {error};
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return {errno};
    if (const int error = SetModemLine(fd_, TIOCM_DTR, settings.dtr)) return {error};
    if (const int error = SetModemLine(fd_, TIOCM_RTS, settings.rts)) return {error};
    (void)tcflush(fd_, TCIOFLUSH);  // stale bytes left unflushed end up as one bad line, which is dropped
    return {};
}

void SerialPort::SetReadTimeouts(const SerialReadTimeouts& timeouts) {
    platform::MutexLock lock(mutex_);
    timeouts_ = timeouts;
}

SerialResult SerialPort::Read(std::span<std::uint8_t> buffer) {
    SerialReadTimeouts timeouts;
    {
        platform::MutexLock lock(mutex_);
        timeouts = timeouts_;
    }
    const int fd = Enter();
    if (fd < 0) return {EBADF};
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeouts.totalMs);
    SerialResult result;
    while (result.bytes < buffer.size()) {
        // The first byte may take the whole total time; after it, a pause longer than the interval ends
        // the read.
        int wait = MsUntil(deadline);
        if (result.bytes > 0) wait = std::min(wait, timeouts.intervalMs);
        const int ready = WaitFor(fd, wakeFd_, POLLIN, wait);
        if (ready == ETIMEDOUT) break;
        if (ready != 0) {
            result.error = ready;
            break;
        }
        const ssize_t n = ::read(fd, buffer.data() + result.bytes, buffer.size() - result.bytes);
        if (n > 0) {
            result.bytes += static_cast<std::size_t>(n);
        } else if (n == 0) {
            result.error = EIO;  // end of file: the device is gone
            break;
        } else if (errno != EAGAIN && errno != EINTR) {
            result.error = errno;
            break;
        }
    }
    Leave();
    return result;
}

SerialResult SerialPort::Write(std::span<const std::uint8_t> bytes, int timeoutMs) {
    const int fd = Enter();
    if (fd < 0) return {EBADF};
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    SerialResult result;
    while (result.bytes < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + result.bytes, bytes.size() - result.bytes);
        if (n > 0) {
            result.bytes += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            result.error = errno;
            break;
        }
        if (const int ready = WaitFor(fd, wakeFd_, POLLOUT, MsUntil(deadline)); ready != 0) {
            result.error = ready;
            break;
        }
    }
    Leave();
    return result;
}

void SerialPort::Close() {
    platform::MutexLock lock(mutex_);
    CloseLocked(lock);
}

bool SerialPort::IsOpen() const {
    platform::MutexLock lock(mutex_);
    return fd_ >= 0;
}

int SerialPort::Enter() {
    platform::MutexLock lock(mutex_);
    if (fd_ < 0) return -1;
    ++users_;
    return fd_;
}

void SerialPort::Leave() {
    platform::MutexLock lock(mutex_);
    --users_;
    if (users_ == 0) idle_.notify_all();
}

void SerialPort::CloseLocked(platform::MutexLock& lock) {
    if (fd_ < 0) return;
    if (users_ > 0) {
        const std::uint64_t one = 1;
        // Fails only when the counter is full, and then a wake-up is pending already.
        (void)!::write(wakeFd_, &one, sizeof one);
        lock.Wait(idle_, [this]() REQUIRES(mutex_) { return users_ == 0; });
    }
    std::uint64_t drained = 0;
    (void)!::read(wakeFd_, &drained, sizeof drained);  // nothing to drain (EAGAIN) is as good as drained
    ::close(fd_);                                      // also releases the advisory lock
    fd_ = -1;
}

}  // namespace platform
