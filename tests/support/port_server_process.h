#pragma once

// A peer server of tools/ (a Python script) run for one test: started with its arguments, its standard input
// a pipe it watches, and its first line "PORT <n>" once it listens. Closing that input ends it; one that does
// not end within two seconds is killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

class PortServerProcess {
  public:
    // args[0] is the program's path. Port() is 0 when it did not come up within ten seconds.
    explicit PortServerProcess(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0) return;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        // A process group of its own: tests stop servers (SIGSTOP) to hold a transfer. Were a stopped server
        // in the test's group and that group orphaned (the shell that started the run has gone, as for a run
        // in the background), the kernel would hang up and so end the whole group at the next exit in it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int spawned = ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        stdin_ = toChild[1];
        if (spawned != 0) {
            pid_ = -1;
            ::close(fromChild[0]);
            return;
        }
        std::string line;
        char c = 0;
        pollfd p{fromChild[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) == 1 && ::read(fromChild[0], &c, 1) == 1) {
            line += c;
        }
        ::close(fromChild[0]);
        if (line.starts_with("PORT ")) port_ = std::stoi(line.substr(5));
    }

    ~PortServerProcess() {
        if (stdin_ >= 0) ::close(stdin_);
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(20000);
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
    }
    PortServerProcess(const PortServerProcess&) = delete;
    PortServerProcess& operator=(const PortServerProcess&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
