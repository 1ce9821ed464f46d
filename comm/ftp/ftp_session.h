#pragma once

#include <string>

#include "comm/email/read_only_file.h"
#include "comm/ftp/ftp_destination.h"
#include "comm/ftp/ftp_error_log.h"
#include "comm/ftp/ftp_result.h"
#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/settings/settings.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/ftp_client.h"

namespace comm {

// What the FTP sender works with. Everything referenced must outlive the sender.
struct FtpSenderParts {
    core::Diagnostics& diagnostics;
    const platform::DataFolder& folder;
    const platform::Clock& clock;
    core::Settings& settings;
    core::OutputQueue& queue;
    platform::FtpLimits limits{};
};

// The OEM transmit file's data part is copied here for its upload.
inline constexpr std::string_view kFtpTempFileName = "ftptempfile.txt";

// One upload of one queued FTP message, in a session of its own, on the FTP worker thread.
//
// The message's setup gives the server (its IP address when one is set, else its host name), the port
// text (empty: the default port), the directory and the login; a type 7 message takes them from its OEM
// transmit file, and its data part (everything after the first line) is copied to "ftptempfile.txt" and
// uploaded from there under the name the transmit file gives. Other messages upload their queued file (the
// "FTP " copy) under the report's own name. Every upload is ASCII, passive, encrypted as the setup's TLS
// choice says (when the server offers it, always, or never), and appears under its name on the server only when
// complete (platform::FtpClient).
//
// A connection, directory or upload error is written to the maintenance log at most once an hour per
// server (FtpErrorLog); a success is "File \"%s\" sent to FTP server \"%s\"" in the maintenance and
// communication logs. Only a completed upload counts as sent. The login's password reaches no log.
class FtpSession {
  public:
    // The cancel ends the session's blocking steps at the program's end.
    FtpSession(const FtpSenderParts& parts, FtpErrorLog& errors, platform::FtpCancel& cancel);

    [[nodiscard]] FtpResult SendFtpMessage(const core::OutputMessage& entry);
    // After kNoConnection: whether TLS ended the session (a certificate not trusted, or no TLS where the
    // setup requires it).
    bool TlsRefused() const { return tlsRefused_; }

  private:
    struct Upload {
        FtpDestination destination;
        std::string remoteName;
        ReadOnlyFile file{nullptr, std::fclose};
        bool usesTempFile = false;
    };

    FtpResult PrepareOemUpload(const core::OutputMessage& entry, Upload& upload);
    FtpResult PrepareQueuedFile(const core::OutputMessage& entry, Upload& upload);
    FtpResult Transfer(Upload& upload);
    void DeleteTempFile() const;

    const FtpSenderParts& parts_;
    FtpErrorLog& errors_;
    platform::FtpCancel& cancel_;
    bool tlsRefused_ = false;
};

// True for a name a file may be stored under on any server: not empty, not "." or "..", without a "/" or
// "\" (a folder on the server) and without control characters (a line break would end the FTP command).
bool IsPlainRemoteFileName(std::string_view name);

}  // namespace comm
