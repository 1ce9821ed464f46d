#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/common/json_text.h"
#include "platform/host_link_exchange.h"
#include "platform/mutex.h"
#include "platform/status.h"

namespace tool {

// A reference host for the host link: accepts the PORTABLE / file / FIN exchange from any number of
// handhelds at once (one thread per connection), stores each whole file in its folder and answers ACK; a
// transfer without its FIN line, or with a count that disagrees with the bytes received, is not stored and
// is answered NAK. A FIN line counts as the end only when no more bytes follow it within a second. A file
// is written under a hidden temporary name and takes its own name once it is on disk whole. A TIME request is answered
// with the current UTC time as month/day/year hour:minute:second, which the handheld sets its clock to.
//
// The exchange carries no file name: a file is named after the PORTABLE line's reader identifier and unit
// serial and the local time of its arrival ("RDR7_4146384932_20250321-090503.txt"), every character other
// than a letter, digit, "-" or "_" replaced by "_", with "-2", "-3", ... added when the name exists, so that
// nothing is ever overwritten.
//
// Every event is handed to `report` as one JSON object ("listening", "received", "refused", "time"), from
// the thread that saw it, one call at a time.
class HostReceiver {
  public:
    HostReceiver(std::filesystem::path folder, std::function<void(const app::JsonObject&)> report);
    ~HostReceiver();
    HostReceiver(const HostReceiver&) = delete;
    HostReceiver& operator=(const HostReceiver&) = delete;

    // Binds and listens on "ADDRESS:PORT" (an IPv4 address or a name, "[v6]:PORT" for IPv6; port 0 takes a
    // free port). InvalidArgument when the text is no usable address and port; IoError, naming the address,
    // the port and the cause, when nothing could listen there (a port in use, no permission).
    platform::Status Listen(const std::string& addressAndPort);
    // The port listened on (after Listen).
    int Port() const { return port_; }

    // Accepts handhelds until the descriptor becomes readable (a signal or an event), then ends every open
    // connection and returns once their threads are done.
    void Run(int stopFd);

  private:
    struct Connection {
        std::thread thread;
        int fd = -1;
        std::atomic<bool> done{false};
    };

    void Serve(Connection& connection, const std::string& peer);
    void Report(const app::JsonObject& event);
    // Which connections Reap ends: those whose thread is done, or every one (shut down first).
    enum class Reaping { Finished, All };
    void Reap(Reaping which);

    std::filesystem::path folder_;
    std::function<void(const app::JsonObject&)> report_ GUARDED_BY(reportMutex_);
    platform::Mutex reportMutex_;
    platform::Mutex storeMutex_;  // one connection at a time picks a free file name and stores the file
    int listenFd_ = -1;
    int port_ = 0;
    std::list<std::unique_ptr<Connection>> connections_;
};

// The name a received file gets (without the folder and the numeric suffix).
std::string ReceivedFileName(const std::string& reader, const std::string& serial, std::int64_t arrivalLocalSeconds);

// The final FIN line of a transfer (platform/host_link_exchange.h).
using platform::FindFinLine;
using platform::FinLine;

}  // namespace tool
