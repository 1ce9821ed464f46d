#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// A pseudo-terminal: the port opens the slave's path, the test plays the device on the master.
class PtyPair {
  public:
    PtyPair() {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
        ::close(slave);  // the port under test opens it by its path
        path_ = name;
    }
    ~PtyPair() { CloseMaster(); }

    const std::string& Path() const { return path_; }
    void Send(const std::vector<std::uint8_t>& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the port sent, waiting up to a second for `count` bytes.
    std::vector<std::uint8_t> Receive(std::size_t count) const {
        std::vector<std::uint8_t> got;
        for (int round = 0; round < 100 && got.size() < count; ++round) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 10) <= 0) continue;
            std::uint8_t buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    std::string path_;
};

// Reads until `count` bytes have come or ten reads have passed.
std::vector<std::uint8_t> ReadBytes(SerialPort& port, std::size_t count) {
    std::vector<std::uint8_t> got;
    for (int round = 0; round < 10 && got.size() < count; ++round) {
        std::uint8_t buffer[256];
        const SerialResult r = port.Read(std::span(buffer, sizeof buffer));
        if (!r.ok()) break;
        got.insert(got.end(), buffer, buffer + r.bytes);
    }
    return got;
}

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(pty.Path().empty());
        ASSERT_TRUE(port.Open(pty.Path()).ok());
        ASSERT_TRUE(port.GetLineState().ok());
        ASSERT_TRUE(port.SetLineState(SerialLineSettings{}).ok());
        port.SetReadTimeouts({10, 100});
    }

    PtyPair pty;
    SerialPort port;
};

TEST_F(SerialPortTest, LineIsRawAtNineThousandSixHundredBaud) {
    const int fd = ::open(pty.Path().c_str(), O_RDONLY | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

// A pseudo-terminal keeps no byte size or parity of its own, so the attributes are checked as they are made.
TEST(SerialLineAttributes, ByteSizeParityAndStopBitsAreSetAsAsked) {
    struct Case {
        int byteSize;
        SerialParity parity;
        int stopBits;
        tcflag_t size;
        tcflag_t parityBits;
        tcflag_t stopBit;
    };
    const Case cases[] = {
        {7, SerialParity::kEven, 2, CS7, PARENB, CSTOPB}, {7, SerialParity::kOdd, 1, CS7, PARENB | PARODD, 0},
        {8, SerialParity::kNone, 2, CS8, 0, CSTOPB},      {5, SerialParity::kNone, 1, CS5, 0, 0},
        {6, SerialParity::kEven, 1, CS6, PARENB, 0},
    };
    for (const Case& c : cases) {
        SerialLineSettings settings;
        settings.byteSize = c.byteSize;
        settings.parity = c.parity;
        settings.stopBits = c.stopBits;
        termios tio{};
        tio.c_cflag = PARODD | CSTOPB | CRTSCTS;  // left from an earlier use of the line
        tio.c_iflag = INPCK | IXON;
        ASSERT_EQ(SetRawLineAttributes(tio, settings), 0) << c.byteSize;
        EXPECT_EQ(tio.c_cflag & CSIZE, c.size) << c.byteSize;
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD), c.parityBits) << c.byteSize;
        EXPECT_EQ(tio.c_cflag & CSTOPB, c.stopBit) << c.byteSize;
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(tio.c_iflag & (INPCK | IXON), 0u) << "no parity check, no flow control";
    }
    for (const auto& [byteSize, stopBits] : {std::pair{9, 1}, std::pair{4, 1}, std::pair{8, 0}, std::pair{8, 3}}) {
        SerialLineSettings settings;
        settings.byteSize = byteSize;
        settings.stopBits = stopBits;
        termios tio{};
        EXPECT_EQ(SetRawLineAttributes(tio, settings), EINVAL) << byteSize << "/" << stopBits;
    }
}

TEST_F(SerialPortTest, EveryByteValuePassesBothWaysUnchanged) {
    // Line ends, NUL, interrupt, flow-control and delete characters would all be changed or eaten by a
    // terminal in its usual mode.
    const std::vector<std::uint8_t> bytes = {'#',  '0',  '1',  0x0D, 0x0A, 0x00, 0x03,
                                             0x04, 0x11, 0x13, 0x1A, 0x7F, 0xFF, 0x05};
    pty.Send(bytes);
    EXPECT_EQ(ReadBytes(port, bytes.size()), bytes);

    const SerialResult sent = port.Write(bytes, 200);
    ASSERT_TRUE(sent.ok()) << sent.error;
    EXPECT_EQ(sent.bytes, bytes.size());
    EXPECT_EQ(pty.Receive(bytes.size()), bytes);
}

TEST_F(SerialPortTest, QuietLineGivesAnEmptyReadAndAFullBufferEndsTheRead) {
    std::uint8_t buffer[4];
    SerialResult r = port.Read(std::span(buffer, sizeof buffer));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, 0u);

    pty.Send({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    r = port.Read(std::span(buffer, sizeof buffer));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, 4u);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(ReadBytes(port, 6), (std::vector<std::uint8_t>{5, 6, 7, 8, 9, 10}));
}

TEST_F(SerialPortTest, DeviceThatGoesAwayFailsReadsAndWritesAtOnce) {
    pty.CloseMaster();
    port.SetReadTimeouts({10, 60000});  // a hang would run into the test's time limit
    std::uint8_t buffer[16];
    const SerialResult r = port.Read(std::span(buffer, sizeof buffer));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, EIO);
    const std::uint8_t poll[] = {0x05};
    EXPECT_FALSE(port.Write(poll, 200).ok());
}

TEST_F(SerialPortTest, WriteThatTheLineDoesNotTakeTimesOut) {
    // Nobody reads the master side: the terminal's buffers fill up and the rest must not block for ever.
    const std::vector<std::uint8_t> flood(1 << 20, 'x');
    const SerialResult r = port.Write(flood, 50);
    EXPECT_EQ(r.error, ETIMEDOUT);
    EXPECT_GT(r.bytes, 0u);
    EXPECT_LT(r.bytes, flood.size());
}

TEST_F(SerialPortTest, CloseFromAnotherThreadEndsAReadInProgress) {
    port.SetReadTimeouts({10, 60000});
    SerialResult r;
    std::thread reader([&] {
        std::uint8_t buffer[16];
        r = port.Read(std::span(buffer, sizeof buffer));
    });
    // Give the reader time to block in the read (if it has not, it finds the port closed: also a failure).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port.Close();
    reader.join();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(r.error == ECANCELED || r.error == EBADF) << r.error;
    // A closed port refuses everything and can be opened again.
    const std::uint8_t poll[] = {0x05};
    EXPECT_EQ(port.Write(poll, 200).error, EBADF);
    EXPECT_EQ(port.GetLineState().error, EBADF);
    EXPECT_TRUE(port.Open(pty.Path()).ok());
}

TEST_F(SerialPortTest, DeviceIsNotShared) {
    SerialPort other;
    EXPECT_EQ(other.Open(pty.Path()).error, EBUSY);
    port.Close();
    EXPECT_TRUE(other.Open(pty.Path()).ok());
}

TEST(SerialPortOpen, DevicesThatAreMissingOrNoSerialLineAreRefused) {
    testsupport::TempFolder dir;
    SerialPort port;
    EXPECT_EQ(port.Open(dir.File("rfcomm2")).error, ENOENT);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "an existing device only: nothing is created";
    EXPECT_EQ(port.Open(dir.Path().string()).error, EISDIR);

    ASSERT_TRUE(port.Open("/dev/null").ok());
    EXPECT_EQ(port.GetLineState().error, ENOTTY);
    EXPECT_EQ(port.SetLineState(SerialLineSettings{}).error, ENOTTY);
}

TEST(SerialPortOpen, UnsupportedSpeedIsRefused) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.Path()).ok());
    EXPECT_EQ(port.SetLineState(SerialLineSettings{.baudRate = 9601}).error, EINVAL);
    EXPECT_TRUE(port.SetLineState(SerialLineSettings{.baudRate = 115200}).ok());
}

}  // namespace
}  // namespace platform
