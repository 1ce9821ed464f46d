#pragma once

// The reference host receiver (aei-tool host-receiver) as its own process on 127.0.0.1 with a free port, for
// tests that run the programs as a user does. Ended with SIGTERM when the object goes (or by Stop).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/regex_text.h"

namespace testsupport {

class HostReceiverProcess {
  public:
    // toolPath: the built aei-tool; folder: where the received files go.
    HostReceiverProcess(const std::string& toolPath, const std::string& folder) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // A group of its own, as for the servers of PortServerProcess: a test may stop it (SIGSTOP).
            ::setpgid(0, 0);
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(toolPath.c_str(), "aei-tool", "host-receiver", "--listen", "127.0.0.1:0", "--dir", folder.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
        const std::string first = ReadLine();
        std::vector<std::string> port;
        if (RegexSearch(first, R"("event":"listening".*"port":(\d+))", &port)) port_ = std::stoi(port[1]);
    }
    ~HostReceiverProcess() {
        Stop();
        if (out_ >= 0) ::close(out_);
    }
    HostReceiverProcess(const HostReceiverProcess&) = delete;
    HostReceiverProcess& operator=(const HostReceiverProcess&) = delete;

    // 0 when the receiver did not start.
    int port() const { return port_; }
    // The receiver's process (to hold it with SIGSTOP, say); -1 once it ended.
    pid_t pid() const { return pid_; }

    // The next line it printed (without the line end); empty at its end.
    std::string ReadLine() {
        std::string line;
        char c;
        while (out_ >= 0 && ::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Sends SIGTERM and waits for the end; the exit status, -1 when it did not exit normally.
    int Stop() {
        if (pid_ <= 0) return status_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    int status_ = -1;
};

}  // namespace testsupport
