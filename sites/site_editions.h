#pragma once

#include <memory>

#include "comm/ftp/ftp_sender.h"
#include "comm/tcp_sender.h"
#include "sites/site_entry.h"
#include "sites/site_tables.h"
#include "tags/intake_ports.h"

namespace sites {

// The site editions as the program wires them: the site tables, the entry of the edition the customer code
// selects, the intake's handler port (the site editions' reads to the entry, every other read to the
// inventory's handlers) and the senders' listeners. Built once by the program on the user-interface thread;
// the listeners are called on the senders' threads. Everything referenced must outlive the object.
class SiteEditions final : public comm::FtpSentListener, public comm::HostSentListener {
  public:
    // What the entry uses besides the site tables, which are this object's own.
    struct Parts {
        core::Diagnostics& diagnostics;
        platform::Clock& clock;
        platform::Shell& shell;
        platform::Sound& sound;
        core::Store& store;
        const tags::TagFormatTable& formats;
        reports::TransmissionRequests& transmission;
    };
    SiteEditions(const Parts& parts, int customerCode, tags::TagHandlers& inventoryHandlers);
    ~SiteEditions() override;

    SiteEditions(const SiteEditions&) = delete;
    SiteEditions& operator=(const SiteEditions&) = delete;

    // True under customer codes 12 to 15.
    bool Active() const { return active_; }
    const SiteTables& Tables() const { return tables_; }
    SiteEntry& Entry() { return *entry_; }

    // The handler port for the intake.
    tags::TagHandlers& Handlers();

    void FtpMessageSent(const core::MessageTicket& ticket) override;
    void HostMessageSent(const core::MessageTicket& ticket) override;

  private:
    class HandlerPort;

    const bool active_;
    SiteTables tables_;
    std::unique_ptr<SiteEntry> entry_;
    std::unique_ptr<HandlerPort> handlers_;
};

}  // namespace sites
