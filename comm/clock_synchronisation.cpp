#include "comm/clock_synchronisation.h"

#include <string>

#include "comm/host_connect.h"
#include "core/records/record_layout.h"

namespace comm {

namespace {

constexpr std::uint8_t kClockFromHost = 1;
constexpr std::uint8_t kClockFromNist = 2;
constexpr std::uint64_t kRequestEveryMs = 900 * 1000;
constexpr std::uint64_t kRequestLimitMs = 60 * 1000;

}  // namespace

ClockSynchronisation::ClockSynchronisation(core::Diagnostics& diagnostics, platform::Clock& clock,
                                           platform::Shell& shell, core::Settings& settings,
                                           const core::MakerAccounts& accounts, bool defaultTimeServer)
    : diagnostics_(diagnostics),
      clock_(clock),
      shell_(shell),
      settings_(settings),
      accounts_(accounts),
      defaultTimeServer_(defaultTimeServer) {}

ClockSynchronisation::~ClockSynchronisation() { Shutdown(); }

bool ClockSynchronisation::HostChosen(const core::SetupRecord& setup) const {
    return setup.ClockSource == kClockFromHost &&
           IsHostAddressSet(core::TextOf(settings_.GetHostSetupData().serverIpAddress));
}

bool ClockSynchronisation::NistChosen(const core::SetupRecord& setup) const {
    return setup.ClockSource == kClockFromNist &&
           (defaultTimeServer_ || (timeServer_ ? timeServer_->named : accounts_.nistTimeServerNamed));
}

void ClockSynchronisation::ShowRefusedStep() {
    if (const std::optional<std::string> text = stepNotice_.TakeToShow()) {
        shell_.MessageBox(*text, ClockStepNotice::kCaption, platform::BoxButtons::Ok, platform::BoxIcon::Warning);
    }
}

void ClockSynchronisation::StartHostClockRequest() {
    ShowRefusedStep();
    Offer(host_, HostChosen(settings_.GetSetupRecord()), RequestHostTime, false);
}

void ClockSynchronisation::StartNistClockRequest() {
    ShowRefusedStep();
    Offer(nist_, NistChosen(settings_.GetSetupRecord()), RequestNistTime, true);
}

void ClockSynchronisation::Offer(Request& request, bool chosen, RequestBody body, bool saveSetupWhenAbandoned) {
    if (shutDown_ || !chosen) return;
    request.worker.Reap();
    const std::uint64_t now = clock_.TickCountMs();
    if (request.worker.Busy()) {
        if (now - *request.lastStartMs <= kRequestLimitMs) return;
        request.worker.Forget();
        request.lastStartMs = now;
        request.client->Shutdown();
        request.client.reset();
        if (saveSetupWhenAbandoned) settings_.UpdateSetupRecord(settings_.GetSetupRecord());
        return;
    }
    if (request.lastStartMs && now - *request.lastStartMs <= kRequestEveryMs) return;
    auto client = std::make_shared<platform::TcpClient>();
    // The thread reads its own copy: the clock setup may change the server while it runs.
    auto accounts = std::make_shared<core::MakerAccounts>(accounts_);
    if (timeServer_) {
        accounts->nistTimeHost = timeServer_->host;
        accounts->nistTimePort = timeServer_->port;
        accounts->nistTimeServerNamed = timeServer_->named;
    }
    const ClockRequestParts parts{diagnostics_, clock_, settings_, *accounts, &stepNotice_};
    if (!request.worker.Start([client, parts, body, accounts] {
            (void)body(*client, parts);  // every failure is logged by the request; the next offer tries again
            client->Close();
        })) {
        return;
    }
    request.client = std::move(client);
    request.lastStartMs = now;
}

void ClockSynchronisation::SetTimeServer(std::string host, int port, bool named) {
    timeServer_ = TimeServer{std::move(host), port, named};
}

bool ClockSynchronisation::Busy() const { return host_.worker.Busy() || nist_.worker.Busy(); }

bool ClockSynchronisation::Idle() const {
    if (Busy()) return false;
    const core::SetupRecord setup = settings_.GetSetupRecord();
    return !HostChosen(setup) && !NistChosen(setup);
}

void ClockSynchronisation::Shutdown() {
    shutDown_ = true;
    for (Request* request : {&host_, &nist_}) {
        if (request->client) request->client->Shutdown();
    }
}

}  // namespace comm
