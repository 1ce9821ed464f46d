#include "comm/ftp/ftp_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "comm/oem/oem_transmit_file.h"
#include "core/queues/message_file.h"
#include "core/records/record_layout.h"
#include "platform/files.h"
#include "reports/report_text.h"

namespace comm {

namespace {

using reports::Printf;

// The setup's TLS choice is handed to the FTP client as it stands.
static_assert(static_cast<int>(platform::FtpTls::kWhenOffered) == static_cast<int>(core::TlsChoice::kWhenOffered));
static_assert(static_cast<int>(platform::FtpTls::kRequired) == static_cast<int>(core::TlsChoice::kRequired));
static_assert(static_cast<int>(platform::FtpTls::kOff) == static_cast<int>(core::TlsChoice::kOff));

// The format must hold exactly one %s and no other conversion, as value is the only argument.
std::string Quoted(const char* format, const std::string& value) { return Printf(format, value.c_str()); }

// A name from a queue entry or another program's file, made safe for a log line.
std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and be
        // replaced as well. A line break becomes "?", so a name cannot start a log line of its
        // own.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling symbolic link still counts as
    // existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Copies the file from offset to its end into a new file at `to` (whatever was there is removed first and
// never written through). False when anything fails.
bool CopyFrom(const std::string& from, std::size_t offset, const std::string& to) {
    ReadOnlyFile source = OpenRegularFileForReading(from);
    if (!source || std::fseek(source.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
    ::unlink(to.c_str());
    // O_EXCL makes the open fail if something has appeared at this path since the unlink, and
    // O_NOFOLLOW refuses a symbolic link. Mode 0600 keeps the copy from other users.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // From here on the stream owns the descriptor, and fclose closes both.
    std::FILE* target = ::fdopen(fd, "wb");
    if (target == nullptr) {
        ::close(fd);
        return false;
    }
    char block[8192];
    bool ok = true;
    while (ok) {
        const std::size_t got = std::fread(block, 1, sizeof block, source.get());
        // fread returns 0 at the end of the file and on an error alike; the ferror test after the
        // loop tells them apart.
        if (got == 0) break;
        ok = std::fwrite(block, 1, got, target) == got;
    }
    ok = ok && !std::ferror(source.get());
    // fclose writes out what is still buffered, so a full disk may show only here. It stands
    // before "&& ok" so that the stream is closed after a failure too.
    ok = std::fclose(target) == 0 && ok;
    return ok;
}

}  // namespace

// Separators are refused because the name must stay within the selected remote directory: "a/b",
// "a\b" and ".." are no plain names.
bool IsPlainRemoteFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

FtpSession::FtpSession(const FtpSenderParts& parts, FtpErrorLog& errors, platform::FtpCancel& cancel)
    : parts_(parts), errors_(errors), cancel_(cancel) {}

FtpResult FtpSession::SendFtpMessage(const core::OutputMessage& entry) {
    core::FunctionTrace trace(parts_.diagnostics, "SendFtpMessage");
    tlsRefused_ = false;
    Upload upload;
    const FtpResult prepared =
        entry.messageType == core::kMessageOemFtp ? PrepareOemUpload(entry, upload) : PrepareQueuedFile(entry, upload);
    if (prepared != FtpResult::kSent) return prepared;
    const FtpResult result = Transfer(upload);
    upload.file.reset();
    if (upload.usesTempFile) DeleteTempFile();
    return result;
}

FtpResult FtpSession::PrepareOemUpload(const core::OutputMessage& entry, Upload& upload) {
    const std::string path(core::TextOf(entry.fileToSend));
    const std::optional<std::string> head = ReadOemHead(path);
    if (!head) {
        const std::string line = Quoted("Could not open OEM transmit file \"%s\"", Printable(path));
        // A file that is gone is given up; one that is there but cannot be read now waits.
        if (!Exists(path)) {
            parts_.diagnostics.WriteMaintLog(line);
            return FtpResult::kGivenUp;
        }
        // The destination is not known before the record has been read, so the error goes to the
        // shared OEM slot.
        errors_.Record(kOemFtpSlot, FtpErrorKind::kSend, "", line);
        return FtpResult::kSendFailed;
    }
    const OemCheck<OemFtpFile> check = CheckOemFtpRecord(*head);
    if (!check.problem.empty()) {
        // Changed since it was queued: it waits for its program to put it right.
        errors_.Record(kOemFtpSlot, FtpErrorKind::kSend, "",
                       Quoted("OEM FTP transmit file \"%s\" no longer passes its checks", Printable(path)));
        return FtpResult::kSendFailed;
    }
    upload.destination = OemFtpDestination(check.file, parts_.settings);
    upload.remoteName = check.file.fileName;
    // Refused before the copy is made, so there is no temporary file to remove on this path.
    if (!IsPlainRemoteFileName(upload.remoteName)) {
        parts_.diagnostics.WriteMaintLog(Quoted("FTP file name refused \"%s\"", Printable(upload.remoteName)));
        return FtpResult::kGivenUp;
    }
    const std::string temp = parts_.folder.PathOf(kFtpTempFileName);
    // The name is fixed, so two sessions in the same folder would overwrite each other's copy. The
    // flag makes SendFtpMessage delete it.
    upload.usesTempFile = true;
    // Only the bytes from dataOffset on are to reach the server, so they are copied to a file of
    // their own, which is then uploaded from its start.
    if (CopyFrom(path, check.file.dataOffset, temp)) upload.file = OpenRegularFileForReading(temp);
    if (!upload.file) {
        DeleteTempFile();
        errors_.Record(upload.destination.slot, FtpErrorKind::kSend, "",
                       Quoted("Could not write FTP file \"%s\"", std::string(kFtpTempFileName)));
        return FtpResult::kSendFailed;
    }
    return FtpResult::kSent;
}

FtpResult FtpSession::PrepareQueuedFile(const core::OutputMessage& entry, Upload& upload) {
    std::optional<FtpDestination> destination = SetupFtpDestination(entry, parts_.settings);
    if (!destination) {
        parts_.diagnostics.WriteMaintLog(
            Printf("FTP message for FTP setup %d, which does not exist", entry.ftpServerNumber));
        return FtpResult::kGivenUp;
    }
    upload.destination = std::move(*destination);
    // The name on the server comes from sourceFileName, while the local file is found through
    // fileToSend; the two may differ.
    upload.remoteName = std::string(core::TextOf(entry.sourceFileName));
    if (!IsPlainRemoteFileName(upload.remoteName)) {
        parts_.diagnostics.WriteMaintLog(Quoted("FTP file name refused \"%s\"", Printable(upload.remoteName)));
        return FtpResult::kGivenUp;
    }
    const std::string name(core::TextOf(entry.fileToSend));
    const std::optional<std::string> path = core::MessageFilePath(parts_.folder, name);
    if (path) upload.file = OpenRegularFileForReading(*path);
    if (!upload.file) {
        const std::string line = Quoted("Could not open FTP file \"%s\"", Printable(name));
        // A name that gives no path is treated like a file that is gone, since another attempt
        // would change nothing. A file that exists but does not open stays queued.
        if (!path || !Exists(*path)) {
            parts_.diagnostics.WriteMaintLog(line);
            return FtpResult::kGivenUp;
        }
        errors_.Record(upload.destination.slot, FtpErrorKind::kSend, "", line);
        return FtpResult::kSendFailed;
    }
    return FtpResult::kSent;
}

FtpResult FtpSession::Transfer(Upload& upload) {
    const FtpDestination& d = upload.destination;
    if (d.server.empty()) {
        errors_.Record(d.slot, FtpErrorKind::kConnect, "",
                       Quoted("No FTP server set up for \"%s\"", Printable(upload.remoteName)));
        return FtpResult::kNotSetUp;
    }
    if (!d.port) {
        errors_.Record(d.slot, FtpErrorKind::kConnect, d.logName,
                       Quoted("FTP port \"%s\" is not a port number", Printable(d.portText)));
        return FtpResult::kNotSetUp;
    }

    platform::FtpClient client(parts_.limits, &cancel_);
    if (!client.Open()) {
        parts_.diagnostics.WriteMaintLog("Error opening internet for FTP transfer");
        return FtpResult::kNoSession;
    }
    platform::FtpServerAddress address{d.server, *d.port, d.user, d.password, parts_.settings.CaFiles().FtpCaFile()};
    address.tls = static_cast<platform::FtpTls>(parts_.settings.Tls().Ftp(d.slot));
    const platform::FtpStatus connected = client.Connect(address);
    // The program's end is no fault of the server's: nothing is logged, and the worker ends.
    if (cancel_.Aborted()) return FtpResult::kNoConnection;
    tlsRefused_ = !connected.ok() && connected.tlsProblem;
    if (!connected.ok()) {
        // The reason follows on a line of its own, as often as the error itself.
        if (errors_.Record(d.slot, FtpErrorKind::kConnect, d.logName, "Error connecting to FTP server")) {
            parts_.diagnostics.WriteMaintLog(Printf("FTP server \"%s\" %s: %s - (%d)", d.server.c_str(),
                                                    connected.tlsProblem ? "TLS not accepted" : "not reached",
                                                    Printable(connected.detail).c_str(), connected.ErrorNumber()));
        }
        return FtpResult::kNoConnection;
    }
    parts_.diagnostics.WriteCommLog(core::kCommFtp, core::kCommSent,
                                    Quoted("Connected to FTP server \"%s\"", d.server));
    if (client.Encrypted()) {
        parts_.diagnostics.WriteCommLog(core::kCommFtp, core::kCommConnection, "TLS " + client.TlsDescription());
    }
    errors_.Clear(d.slot, FtpErrorKind::kConnect);

    if (!d.directory.empty()) {
        const platform::FtpStatus changed = client.ChangeDirectory(d.directory);
        if (cancel_.Aborted()) return FtpResult::kNoConnection;
        if (!changed.ok()) {
            errors_.Record(d.slot, FtpErrorKind::kDirectory, d.logName,
                           Printf("%s - (%d)", "Could not change FTP directory", changed.ErrorNumber()));
            return FtpResult::kNoDirectory;
        }
        errors_.Clear(d.slot, FtpErrorKind::kDirectory);
    }

    const platform::FtpStatus stored = client.PutFile(upload.file.get(), upload.remoteName);
    if (cancel_.Aborted() && !stored.ok()) return FtpResult::kNoConnection;
    if (!stored.ok()) {
        errors_.Record(d.slot, FtpErrorKind::kSend, d.logName,
                       Printf("%s - (%d)", "Error sending file", stored.ErrorNumber()));
        return FtpResult::kSendFailed;
    }
    errors_.Clear(d.slot, FtpErrorKind::kSend);
    const std::string sent =
        Printf("File \"%s\" sent to FTP server \"%s\"", upload.remoteName.c_str(), d.server.c_str());
    parts_.diagnostics.WriteMaintLog(sent);
    parts_.diagnostics.WriteCommLog(core::kCommFtp, core::kCommSent, sent);
    return FtpResult::kSent;
}

// The result of unlink is ignored because the file may not exist, for instance when CopyFrom
// failed before creating it.
void FtpSession::DeleteTempFile() const { ::unlink(parts_.folder.PathOf(kFtpTempFileName).c_str()); }

}  // namespace comm
