#pragma once

// The FTP server of tools/ftp_test_server.py, started for one test on 127.0.0.1 with an ephemeral port, with
// its own root folder and the events it recorded (logins, uploads, renames). Ended when the object goes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/json_reader.h"
#include "tests/support/port_server_process.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

// A test certificate of tests/fixtures/tls (see its README).
inline std::string TlsFixture(const std::string& name) {
    return std::string(AEI_SOURCE_DIR) + "/tests/fixtures/tls/" + name;
}

struct FtpEvent {
    jsontest::Value json;
    std::string Kind() const { return json["event"].text; }
    std::string Text(const char* key) const { return json[key].text; }
};

class FtpTestServer {
  public:
    static constexpr const char* kUser = "clerk";
    static constexpr const char* kPassword = "secret";

    // Starts the server with the extra options of tools/ftp_test_server.py; Port() is 0 when it did not
    // come up. The folders named are made below the root first.
    explicit FtpTestServer(std::vector<std::string> options = {}, std::vector<std::string> folders = {})
        : process_(Arguments(root_, events_, std::move(options), folders)) {}

    int Port() const { return process_.Port(); }
    pid_t Pid() const { return process_.Pid(); }
    const std::filesystem::path& Root() const { return root_.Path(); }

    // A file below the root, as the server stored it; nothing when it is not there.
    std::optional<std::string> File(const std::string& relative) const {
        const std::filesystem::path path = root_.Path() / relative;
        if (!std::filesystem::is_regular_file(path)) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The names of the files in a folder below the root (hidden ones included), sorted.
    std::vector<std::string> Files(const std::string& folder = ".") const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root_.Path() / folder, ec)) {
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every event so far, in order.
    std::vector<FtpEvent> Events() const {
        std::vector<FtpEvent> events;
        std::istringstream in(events_.Read("events.jsonl"));
        std::string line;
        while (std::getline(in, line)) {
            std::optional<jsontest::Value> json = jsontest::Reader(line).ReadAll();
            if (json) events.push_back({std::move(*json)});
        }
        return events;
    }
    // The events of one kind.
    std::vector<FtpEvent> Events(const std::string& kind) const {
        std::vector<FtpEvent> found;
        for (FtpEvent& e : Events()) {
            if (e.Kind() == kind) found.push_back(std::move(e));
        }
        return found;
    }

  private:
    static std::vector<std::string> Arguments(const TempFolder& root, const TempFolder& events,
                                              std::vector<std::string> options,
                                              const std::vector<std::string>& folders) {
        for (const std::string& folder : folders) std::filesystem::create_directories(root.Path() / folder);
        std::vector<std::string> args = {"/usr/bin/python3", std::string(AEI_SOURCE_DIR) + "/tools/ftp_test_server.py",
                                         "--root",           root.Path().string(),
                                         "--events",         events.File("events.jsonl"),
                                         "--user",           kUser,
                                         "--password",       kPassword};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }

    TempFolder root_;
    TempFolder events_;
    PortServerProcess process_;  // after the folders: it ends before they go
};

// The bytes a file of CR LF text becomes on a server that stores ASCII uploads with LF line ends.
inline std::string WithServerLineEnds(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace testsupport
