#pragma once

// The mail server of tools/smtp_test_server.py, started for one test on 127.0.0.1 with an ephemeral port,
// and the messages it received, as Python's email package parsed them.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/app/json_reader.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace mailtest {

inline std::string Fixture(const std::string& name) { return std::string(AEI_SOURCE_DIR) + "/tests/fixtures/" + name; }

// One received message.
struct Received {
    jsontest::Value json;

    std::string Text(const char* key) const { return json[key].IsNull() ? std::string() : json[key].text; }
    // The first header of that name, or nothing.
    std::optional<std::string> Header(const std::string& name) const {
        for (const jsontest::Value& pair : json["headers"].items) {
            if (pair.items.size() == 2 && pair.items[0].text == name) return pair.items[1].text;
        }
        return std::nullopt;
    }
    std::vector<std::string> Recipients() const {
        std::vector<std::string> list;
        for (const jsontest::Value& v : json["rcpt_tos"].items) list.push_back(v.text);
        return list;
    }
    std::size_t AttachmentCount() const { return json["attachments"].items.size(); }
    const jsontest::Value& Attachment(std::size_t i) const { return json["attachments"].items.at(i); }
    // The attachment's bytes as the mail program decodes them.
    std::string AttachmentData(std::size_t i) const {
        const std::string& hex = Attachment(i)["data_hex"].text;
        std::string bytes;
        for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
            bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
        }
        return bytes;
    }
};

class SmtpTestServer {
  public:
    // Starts the server with the extra options; Port() is 0 when it did not come up.
    explicit SmtpTestServer(std::vector<std::string> options = {}) {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        std::vector<std::string> args = {"/usr/bin/python3", std::string(AEI_SOURCE_DIR) + "/tools/smtp_test_server.py",
                                         "--out", out_.Path().string()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        stdin_ = toChild[1];
        if (spawned != 0) {
            pid_ = -1;
            ::close(fromChild[0]);
            return;
        }
        // "PORT <n>\n" once it listens.
        std::string line;
        char c = 0;
        pollfd p{fromChild[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) == 1 && ::read(fromChild[0], &c, 1) == 1) {
            line += c;
        }
        ::close(fromChild[0]);
        if (line.starts_with("PORT ")) port_ = std::stoi(line.substr(5));
    }

    ~SmtpTestServer() {
        if (stdin_ >= 0) ::close(stdin_);  // the server ends when its input closes
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(20000);
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
    }
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int Port() const { return port_; }
    // The server's process (a test may stop it with SIGSTOP to hold a session).
    pid_t Pid() const { return pid_; }

    // Every message received so far, in the order received.
    std::vector<Received> Messages() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(out_.Path())) {
            if (entry.path().extension() == ".json") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return a.string().size() != b.string().size() ? a.string().size() < b.string().size() : a < b;
        });
        std::vector<Received> messages;
        for (const auto& path : files) {
            const std::optional<std::string> text = platform::ReadWholeFile(path.string());
            std::optional<jsontest::Value> json = jsontest::Reader(text.value_or("")).ReadAll();
            if (json) messages.push_back({std::move(*json)});
        }
        return messages;
    }

  private:
    testsupport::TempFolder out_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

}  // namespace mailtest
