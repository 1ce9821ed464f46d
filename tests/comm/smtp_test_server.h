#pragma once

// The mail server of tools/smtp_test_server.py, started for one test on 127.0.0.1 with an ephemeral port,
// and the messages it received, as Python's email package parsed them.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/app/json_reader.h"
#include "tests/support/port_server_process.h"
#include "tests/support/temp_folder.h"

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
    explicit SmtpTestServer(std::vector<std::string> options = {}) : process_(Arguments(out_, std::move(options))) {}

    int Port() const { return process_.Port(); }
    // The server's process (a test may stop it with SIGSTOP to hold a session).
    pid_t Pid() const { return process_.Pid(); }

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
    static std::vector<std::string> Arguments(const testsupport::TempFolder& out, std::vector<std::string> options) {
        std::vector<std::string> args = {"/usr/bin/python3", std::string(AEI_SOURCE_DIR) + "/tools/smtp_test_server.py",
                                         "--out", out.Path().string()};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }

    testsupport::TempFolder out_;
    testsupport::PortServerProcess process_;  // after the folder: it ends before the folder goes
};

}  // namespace mailtest
