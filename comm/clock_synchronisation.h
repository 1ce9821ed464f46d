#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "comm/clock_requests.h"
#include "comm/clock_step.h"
#include "comm/scheduler_ports.h"
#include "comm/worker_thread.h"
#include "core/logs/diagnostics.h"
#include "core/settings/settings.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/tcp_client.h"

namespace comm {

// The automatic clock update: every 12 seconds the scheduler offers each request a start; only the source
// the setup chooses is asked (1 the host software, when its address is set; 2 the internet time service,
// when it has a server).
// A request starts at most once every 900 seconds, whether it succeeds or not. A request still running a
// minute after its start is abandoned: its connection is shut down (the blocked call fails and the thread
// ends on its own), and that moment counts as its last start.
//
// A reply more than a day away from a clock that has been set is not applied (clock_step.h): the clerk is
// shown the first such reply of a run in a box, at the next offer of a request.
//
// Both intervals are measured on the clock's tick count, which setting the clock does not move: a request
// that sets the clock back an hour must not hold the next one off for an hour.
//
// Every member is for the main thread; each request runs on a worker thread of its own with a connection
// of its own, so an abandoned thread never shares a socket with the next one. Everything referenced must
// outlive the object.
class ClockSynchronisation final : public ClockRequestPort {
  public:
    // accounts: the internet time server (the settings' maker accounts in the program). defaultTimeServer:
    // whether the internet time service is asked at its default server when the accounts name none (a
    // handheld in the field); without it only a server the accounts name is asked, so that a headless run or a
    // test reaches nothing off the machine unless told.
    ClockSynchronisation(core::Diagnostics& diagnostics, platform::Clock& clock, platform::Shell& shell,
                         core::Settings& settings, const core::MakerAccounts& accounts, bool defaultTimeServer);
    // Ends the requests' blocked calls and joins their threads.
    ~ClockSynchronisation() override;
    ClockSynchronisation(const ClockSynchronisation&) = delete;
    ClockSynchronisation& operator=(const ClockSynchronisation&) = delete;

    // The internet time server chosen in the clock setup while the program runs; it holds from the next
    // request on. Main thread.
    // named false: the accounts name none again (the default server, asked only where that is the rule).
    void SetTimeServer(std::string host, int port, bool named);

    void StartHostClockRequest() override;
    void StartNistClockRequest() override;
    // True while a request's thread is watched (started and not yet ended or abandoned).
    bool Busy() const override;
    // True while no request can start: no source chosen (or the host without an address) and none running.
    bool Idle() const override;
    // Program end: no request starts any more and the running ones are ended.
    void Shutdown() override;

  private:
    struct Request {
        Request(const char* name, core::Diagnostics& diagnostics) : worker(name, &diagnostics) {}
        std::optional<std::uint64_t> lastStartMs;     // tick count of the last start; none before the first
        std::shared_ptr<platform::TcpClient> client;  // the connection of the thread watched now
        WorkerThread worker;
    };
    using RequestBody = ClockRequestResult (*)(platform::TcpClient&, const ClockRequestParts&);

    // The scheduling rules of one request. A NIST request given up saves the setup record as its end would have.
    void Offer(Request& request, bool chosen, RequestBody body, bool saveSetupWhenAbandoned);
    bool HostChosen(const core::SetupRecord& setup) const;
    bool NistChosen(const core::SetupRecord& setup) const;
    // Shows the clerk a reply refused for its step, once.
    void ShowRefusedStep();

    core::Diagnostics& diagnostics_;
    platform::Clock& clock_;
    platform::Shell& shell_;
    core::Settings& settings_;
    const core::MakerAccounts& accounts_;
    // The time server set while running, in place of the accounts' (main thread); each request gets a copy.
    struct TimeServer {
        std::string host;
        int port = 0;
        bool named = false;
    };
    std::optional<TimeServer> timeServer_;
    const bool defaultTimeServer_;
    bool shutDown_ = false;
    ClockStepNotice stepNotice_;
    // Last: their threads are joined before anything they use goes.
    Request host_{"host clock request", diagnostics_};
    Request nist_{"NIST clock request", diagnostics_};
};

}  // namespace comm
