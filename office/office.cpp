#include "office/office.h"

#include <poll.h>

#include <vector>

#include "office/receive/mail_message.h"
#include "office/store/migrations.h"
#include "office/store/postgres_database.h"
#include "office/store/sqlite_database.h"

namespace office {

std::unique_ptr<SqlDatabase> OpenOfficeDatabase(const OfficeConfig& config, std::int64_t nowSeconds,
                                                platform::Status& status) {
    std::unique_ptr<SqlDatabase> database;
    if (!config.database.empty()) {
        if (!IsPostgresConnection(config.database)) {
            status = platform::Status::InvalidArgument(
                "the database must be a PostgreSQL connection string "
                "(postgresql://... or host=... dbname=...)");
            return nullptr;
        }
        database = PostgresDatabase::Connect(config.database, status);
    } else {
        database = SqliteDatabase::Open(config.stateDir / "office.db", status);
    }
    if (!database) return nullptr;
    status = Migrate(*database, nowSeconds);
    if (!status.ok()) return nullptr;
    return database;
}

Office::Office(OfficeConfig config, const platform::Clock& clock, Log log)
    : config_(std::move(config)), clock_(clock), log_(std::move(log)) {}

Office::~Office() { Stop(); }

void Office::Say(const std::string& line) {
    platform::MutexLock lock(logMutex_);
    if (log_) log_(line);
}

ReceiveOutcome Office::Receive(const IncomingReport& report) {
    const ReceiveOutcome outcome = store_->Receive(report);
    std::string line =
        report.channel + ": \"" + report.sourceName + "\" (" + std::to_string(report.bytes.size()) + " bytes";
    if (!report.readerId.empty()) line += ", reader " + report.readerId;
    line += ") ";
    if (!outcome.status.ok()) {
        line += "NOT stored: " + std::string(outcome.status.message());
    } else if (outcome.repeat) {
        line += "is a repeat of report " + std::to_string(outcome.reportId);
    } else {
        line += "stored as report " + std::to_string(outcome.reportId);
        if (!outcome.parseError.empty()) line += ", not read: " + outcome.parseError;
    }
    Say(line);
    return outcome;
}

platform::Status Office::TakeMessage(const std::string& name, const std::string& bytes) {
    const MailMessage message = ParseMailMessage(bytes);
    const std::int64_t now = platform::SecondsSince1970(clock_.NowLocal());
    std::vector<IncomingReport> reports;
    for (const MailAttachment& a : message.attachments) {
        reports.push_back({"e-mail", message.from, "", a.name, now, a.bytes});
    }
    // A message without an attachment is kept whole all the same: whatever it is, it was delivered.
    if (reports.empty()) reports.push_back({"e-mail", message.from, "", "message " + name, now, bytes});
    for (const IncomingReport& report : reports) {
        const ReceiveOutcome outcome = Receive(report);
        // The attachments stored before a failure are found again as repeats when the message is taken again.
        if (!outcome.status.ok()) return outcome.status;
    }
    return platform::Status::Ok();
}

platform::Status Office::Start() {
    std::error_code ec;
    std::filesystem::create_directories(config_.stateDir, ec);
    if (ec) return platform::Status::IoError("cannot make the state folder \"" + config_.stateDir.string() + "\"");
    platform::Status status;
    database_ = OpenOfficeDatabase(config_, platform::SecondsSince1970(clock_.NowLocal()), status);
    if (!database_) return status;
    Say("database: " + database_->Description());
    store_ = std::make_unique<ReportStore>(*database_);

    if (!config_.hostLink.empty()) {
        HostLinkServer::Options options;
        options.largestFile = config_.largestFile;
        hostLink_ = std::make_unique<HostLinkServer>(
            clock_, [this](const IncomingReport& r) { return Receive(r); },
            [this](const std::string& line) { Say(line); }, options);
        if (platform::Status listening = hostLink_->Listen(config_.hostLink); !listening.ok()) return listening;
        Say("host link: listening on port " + std::to_string(hostLink_->Port()));
    }
    const auto log = [this](const std::string& line) { Say(line); };
    if (!config_.ftpFolder.empty()) {
        WatchedFolder::Options options{
            config_.ftpFolder,  config_.stateDir / "ftp taken", "", config_.stateDir / "refused", config_.quietMs,
            config_.largestFile};
        ftp_ = std::make_unique<WatchedFolder>(
            options, clock_,
            [this](const std::string& name, const std::string& bytes) {
                const ReceiveOutcome outcome =
                    Receive({"ftp", "", "", name, platform::SecondsSince1970(clock_.NowLocal()), bytes});
                return outcome.status;
            },
            log);
        if (platform::Status started = ftp_->Start(); !started.ok()) return started;
        Say("ftp: watching " + config_.ftpFolder.string());
    }
    if (!config_.maildir.empty()) {
        for (const char* part : {"tmp", "new", "cur"}) std::filesystem::create_directories(config_.maildir / part, ec);
        WatchedFolder::Options options{config_.maildir / "new",      config_.maildir / "cur", ":2,S",
                                       config_.stateDir / "refused", config_.quietMs,         config_.largestFile};
        maildir_ = std::make_unique<WatchedFolder>(
            options, clock_,
            [this](const std::string& name, const std::string& bytes) { return TakeMessage(name, bytes); }, log);
        if (platform::Status started = maildir_->Start(); !started.ok()) return started;
        Say("e-mail: watching the Maildir " + config_.maildir.string());
    }
    if (!config_.web.empty()) {
        web_ = std::make_unique<WebServer>(*store_, clock_);
        if (platform::Status started = web_->Start(config_.web); !started.ok()) return started;
        const std::string host = config_.web.substr(0, config_.web.rfind(':'));
        Say("web page: http://" + (host.empty() ? std::string("127.0.0.1") : host) + ":" +
            std::to_string(web_->Port()) + "/");
    }
    return platform::Status::Ok();
}

bool Office::RunOnce(int waitMs, int stopFd) {
    std::vector<pollfd> fds;
    if (stopFd >= 0) fds.push_back({stopFd, POLLIN, 0});
    if (hostLink_) fds.push_back({hostLink_->Fd(), POLLIN, 0});
    for (WatchedFolder* folder : {ftp_.get(), maildir_.get()}) {
        if (!folder) continue;
        fds.push_back({folder->Fd(), POLLIN, 0});
        if (const auto due = folder->MsUntilDue()) waitMs = std::min<int>(waitMs, static_cast<int>(*due));
    }
    const int ready = ::poll(fds.data(), fds.size(), std::max(waitMs, 0));
    if (ready > 0 && stopFd >= 0 && fds[0].revents != 0) return false;
    if (hostLink_) {
        for (const pollfd& p : fds) {
            if (p.fd == hostLink_->Fd() && (p.revents & POLLIN)) hostLink_->AcceptOne();
        }
    }
    for (WatchedFolder* folder : {ftp_.get(), maildir_.get()}) {
        if (!folder) continue;
        folder->HandleEvents();
        folder->TakeDue();
    }
    return true;
}

void Office::Stop() {
    if (hostLink_) hostLink_->Stop();
    if (web_) web_->Stop();
}

}  // namespace office
