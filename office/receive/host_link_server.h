#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "office/store/report_store.h"
#include "platform/clock.h"
#include "platform/host_link_exchange.h"
#include "platform/mutex.h"
#include "platform/status.h"

namespace office {

// The yard host's end of the host link, for any number of handhelds at once (one thread per connection):
// "PORTABLE" line, ACK, the file's bytes, the "FIN" line with their count, and the final ACK, which is sent
// only once the report is stored (the sink has committed it): a handheld whose report was acknowledged never
// has to send it again, and one that got no ACK sends it again, which the repeat rule counts. A transfer
// without its FIN line, one whose count disagrees with the bytes, or one larger than the limit is answered
// NAK and stores nothing. A TIME request is answered with the office clock's UTC time as
// month/day/year hour:minute:second, which the handheld may set its clock from.
//
// A FIN line whose count matches the bytes before it ends the file at once (a report line never begins with
// FIN); one whose count disagrees may be part of the file, so more bytes are waited for during the quiet time.
class HostLinkServer {
  public:
    using Sink = std::function<ReceiveOutcome(const IncomingReport&)>;
    using Log = std::function<void(const std::string&)>;
    struct Options {
        std::uint64_t largestFile = 64u << 20;
        int quietMs = 1000;
        int idleSeconds = 120;  // a handheld that stops sending is let go (its own watchdog gives up at 60)
        int mostConnections = 64;
    };

    HostLinkServer(const platform::Clock& clock, Sink sink, Log log, Options options);
    ~HostLinkServer();
    HostLinkServer(const HostLinkServer&) = delete;
    HostLinkServer& operator=(const HostLinkServer&) = delete;

    // Listens on "ADDRESS:PORT" (IPv4, or "[v6]:PORT"; port 0 takes a free one). The error text when it cannot.
    platform::Status Listen(const std::string& addressAndPort);
    int Port() const { return port_; }
    int Fd() const { return listenFd_; }
    // Accepts one waiting handheld (call when Fd() is readable) and finishes the connections that are done.
    void AcceptOne();
    // Ends every open connection and waits for their threads.
    void Stop();

  private:
    struct Connection {
        std::thread thread;
        int fd = -1;
        std::atomic<bool> done{false};
    };

    void Serve(int fd, const std::string& peer);
    // Joins and closes the connections that are done, or (All) shuts down and joins every one.
    enum class Reaping { Finished, All };
    void Reap(Reaping which);
    void Say(const std::string& line) EXCLUDES(logMutex_);

    const platform::Clock& clock_;
    Sink sink_;
    Log log_ GUARDED_BY(logMutex_);
    platform::Mutex logMutex_;
    Options options_;
    int listenFd_ = -1;
    int port_ = 0;
    std::list<std::unique_ptr<Connection>> connections_;  // the accepting thread's only
};

// The UTC time of the office clock as the TIME reply: "MM/DD/YYYY HH:MM:SS\r\n".
std::string HostTimeReply(const platform::Clock& clock);

// The final FIN line of a transfer (platform/host_link_exchange.h).
using platform::FindFinLine;
using platform::FinLine;

}  // namespace office
