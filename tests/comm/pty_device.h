#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace commtest {

// A serial device played by the test on the master side of a pseudo-terminal. The program reaches it
// through a link of a fixed name (the device path its setting names), so the device can go away and come
// back as a new pseudo-terminal under the same path, as a Bluetooth serial link does.
class PtyDevice {
  public:
    explicit PtyDevice(std::filesystem::path link) : link_(std::move(link)) { Appear(); }
    ~PtyDevice() { Disappear(); }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    const std::filesystem::path& Path() const { return link_; }

    // A new pseudo-terminal behind the link. The test keeps the slave open too, so that the master reads
    // nothing but end of file while the program has the port closed.
    void Appear() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        std::error_code ignored;
        std::filesystem::remove(link_, ignored);
        std::filesystem::create_symlink(name, link_);
    }
    // The device goes: both sides closed and the link removed; the program's reads fail.
    void Disappear() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
        master_ = slave_ = -1;
        std::error_code ignored;
        std::filesystem::remove(link_, ignored);
    }

    void Send(const std::string& text) const { (void)!::write(master_, text.data(), text.size()); }

    // What the program wrote: everything that arrives until nothing more comes for `quietMs`.
    std::string Receive(int quietMs = 100) const {
        std::string got;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, quietMs) != 1) return got;
            char buffer[512];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) return got;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    std::filesystem::path link_;
    int master_ = -1;
    int slave_ = -1;
};

}  // namespace commtest
