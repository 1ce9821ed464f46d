#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "office/receive/host_link_server.h"
#include "office/receive/watched_folder.h"
#include "office/store/report_store.h"
#include "office/store/sql_database.h"
#include "office/web/web_server.h"
#include "platform/clock.h"
#include "platform/mutex.h"

namespace office {

struct OfficeConfig {
    std::filesystem::path stateDir;      // the database file (SQLite), the taken and refused files
    std::string database;                // a PostgreSQL connection string; empty: SQLite "office.db" in stateDir
    std::string hostLink;                // ADDRESS:PORT of the host link; empty: none
    std::filesystem::path ftpFolder;     // the folder an FTP server writes into; empty: none
    std::filesystem::path maildir;       // the Maildir the office's mail server delivers into; empty: none
    std::string web = "127.0.0.1:8080";  // ADDRESS:PORT of the page; empty: none
    std::uint32_t quietMs = 2000;
    std::uint64_t largestFile = 64u << 20;
};

// The yard office's program: the database, the three ways reports arrive, and the page. Every report
// arriving is stored through one ReportStore (in one transaction each), whichever way it came.
class Office {
  public:
    using Log = std::function<void(const std::string&)>;
    Office(OfficeConfig config, const platform::Clock& clock, Log log);
    ~Office();
    Office(const Office&) = delete;
    Office& operator=(const Office&) = delete;

    // Opens (and brings up to date) the database, starts listening and watching.
    platform::Status Start();
    // Waits up to `waitMs` (or until `stopFd` is readable) for a handheld, a file or a message, and handles
    // what came, and the files whose quiet time has passed. False once stopFd is readable.
    bool RunOnce(int waitMs, int stopFd = -1);
    // Ends the connections and the page.
    void Stop();

    ReportStore& Store() { return *store_; }
    int HostLinkPort() const { return hostLink_ ? hostLink_->Port() : 0; }
    int WebPort() const { return web_ ? web_->Port() : 0; }
    WatchedFolder* FtpFolder() { return ftp_.get(); }
    WatchedFolder* Maildir() { return maildir_.get(); }

    // One arrival stored, and said in the log.
    ReceiveOutcome Receive(const IncomingReport& report);

  private:
    platform::Status TakeMessage(const std::string& name, const std::string& bytes);
    void Say(const std::string& line) EXCLUDES(logMutex_);

    OfficeConfig config_;
    const platform::Clock& clock_;
    Log log_ GUARDED_BY(logMutex_);
    platform::Mutex logMutex_;
    std::unique_ptr<SqlDatabase> database_;
    std::unique_ptr<ReportStore> store_;
    std::unique_ptr<HostLinkServer> hostLink_;
    std::unique_ptr<WatchedFolder> ftp_;
    std::unique_ptr<WatchedFolder> maildir_;
    std::unique_ptr<WebServer> web_;
};

// Opens the database the configuration names and brings its schema up to date.
std::unique_ptr<SqlDatabase> OpenOfficeDatabase(const OfficeConfig& config, std::int64_t nowSeconds,
                                                platform::Status& status);

}  // namespace office
