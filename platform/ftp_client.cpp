#include "platform/ftp_client.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

namespace platform {

namespace {

// The longest single wait in Perform's loop, in milliseconds; socket activity or an Abort ends it
// sooner.
constexpr long kPollMs = 1000;

// Several clients may open at the same time on different threads, and call_once makes the later
// ones wait until the global set-up is finished.
void InitLibcurlOnce() {
    static std::once_flag once;
    // A library that could not set itself up fails the session's own set-up (Open), which is reported there.
    std::call_once(once, [] { (void)curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Dotted IPv4 text as four decimal groups, each 0-255; nothing for any other text.
std::optional<std::string> DottedDecimal(std::string_view text) {
    std::string normal;
    std::size_t i = 0;
    for (int group = 0; group < 4; ++group) {
        int value = 0;
        int digits = 0;
        // Stopping at three digits keeps value at 999 or less. In "0001.2.3.4" the fourth digit is
        // then found where a dot must be, and the text is refused.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
            value = value * 10 + (text[i++] - '0');
            ++digits;
        }
        if (digits == 0 || value > 255) return std::nullopt;
        normal += std::to_string(value);
        if (group < 3) {
            if (i >= text.size() || text[i++] != '.') return std::nullopt;
            normal += '.';
        }
    }
    if (i != text.size()) return std::nullopt;
    return normal;
}

bool IsHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool IsIpv6Character(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

bool IsTlsFailure(CURLcode code) {
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR ||
           code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_CIPHER ||
           code == CURLE_SSL_ENGINE_INITFAILED || code == CURLE_USE_SSL_FAILED;
}

// Adds the extra CA file to the trust store libcurl has just set up for a TLS connection.
CURLcode AddExtraCaFile(CURL*, void* sslContext, void* userData) {
    // The pointer leads to server_.extraCaFile, which has to stay in place while libcurl can open
    // TLS connections. Loading into the existing store leaves the system's authorities trusted,
    // and any result but CURLE_OK makes the connection fail.
    const auto* file = static_cast<const std::string*>(userData);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (store == nullptr || X509_STORE_load_file(store, file->c_str()) != 1) return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

void FtpCancel::Abort() {
    aborted_.store(true, std::memory_order_release);
    platform::MutexLock lock(mutex_);
    // A wake-up that fails only delays the abort to the end of the current poll (at most a second).
    if (multi_ != nullptr) (void)curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void FtpCancel::Watch(void* multi) {
    platform::MutexLock lock(mutex_);
    multi_ = multi;
}

std::optional<std::string> FtpHostText(std::string_view host) {
    if (host.empty() || host.size() > 253) return std::nullopt;
    // Dotted text has to be tried first: it would also pass as a host name, but with its zero
    // padding left in.
    if (const std::optional<std::string> dotted = DottedDecimal(host)) return dotted;
    if (host.find(':') != std::string_view::npos) {
        for (const char c : host) {
            if (!IsIpv6Character(c)) return std::nullopt;
        }
        // The brackets keep the address's colons apart from the one before the port in a URL.
        return "[" + std::string(host) + "]";
    }
    for (const char c : host) {
        if (!IsHostNameCharacter(c)) return std::nullopt;
    }
    return std::string(host);
}

// What one perform of the session sends beyond the URL.
struct FtpClient::Transfer {
    bool upload = false;
    std::FILE* source = nullptr;
    int lookahead = -1;  // a byte read after a CR that was not LF
    curl_slist* postQuote = nullptr;
    std::uint64_t fileBytes = 0;  // the file's bytes handed over
    std::uint64_t lineEnds = 0;   // ... of which CR LF pairs

    // libcurl does not copy the list given as CURLOPT_POSTQUOTE, so a Transfer must outlive the
    // Perform that uses it.
    ~Transfer() { curl_slist_free_all(postQuote); }
    void Quote(const std::string& command) { postQuote = curl_slist_append(postQuote, command.c_str()); }

    // libcurl sends an ASCII upload's LF line ends as CR LF, so the file's CR LF pairs are handed over as LF:
    // what travels is the file's own CR LF.
    static std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* data) {
        auto* self = static_cast<Transfer*>(data);
        const std::size_t room = size * count;
        std::size_t out = 0;
        while (out < room) {
            int c = self->lookahead;
            self->lookahead = -1;
            if (c < 0) c = std::getc(self->source);
            if (c == EOF) break;
            if (c == '\r') {
                const int next = std::getc(self->source);
                if (next == '\n') {
                    buffer[out++] = '\n';
                    self->fileBytes += 2;
                    ++self->lineEnds;
                    continue;
                }
                self->lookahead = next;
            }
            buffer[out++] = static_cast<char>(c);
            ++self->fileBytes;
        }
        if (std::ferror(self->source)) return CURL_READFUNC_ABORT;
        return out;
    }
};

// The libcurl handles of one session with the buffers libcurl writes to. It holds pointers to
// error and to the object itself, so the object must not move; moving the unique_ptr leaves its
// address alone.
struct FtpClient::Handles {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    CURLU* url = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    // What the debug callback sees of the control connection.
    bool authSent = false;      // the last command was AUTH
    bool authAccepted = false;  // ... and the server answered 234: the connection turns to TLS
    std::string tlsText;

    ~Handles() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        // Closes the cached control connection (with QUIT).
        if (multi != nullptr) curl_multi_cleanup(multi);
        if (url != nullptr) curl_url_cleanup(url);
    }

    static int Debug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
        auto* self = static_cast<Handles*>(user);
        const std::string_view text(data, size);
        // The trace is the source for whether TLS was agreed: a 234 counts only as the reply to
        // AUTH, and any other command or the first reply line resets authSent.
        if (type == CURLINFO_HEADER_OUT) {
            // Only the command's name is kept: the PASS line holds the password.
            self->authSent = text.starts_with("AUTH ");
        } else if (type == CURLINFO_HEADER_IN) {
            if (self->authSent && text.starts_with("234")) self->authAccepted = true;
            self->authSent = false;
        } else if (type == CURLINFO_TEXT && text.starts_with("SSL connection using ") && self->tlsText.empty()) {
            // The prefix has 21 characters, so "SSL connection using TLSv1.3 / X" leaves "TLSv1.3
            // / X". Only the first such line is kept, since data connections can report their own.
            std::string_view rest = text.substr(21);
            while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
            self->tlsText.assign(rest);
        }
        return 0;
    }
};

// The cancel may be null; Perform tests for that before each use.
FtpClient::FtpClient(const FtpLimits& limits, FtpCancel* cancel) : limits_(limits), cancel_(cancel) {}

// Defined here because the unique_ptr can delete Handles only where that type is complete.
FtpClient::~FtpClient() = default;

bool FtpClient::Open() {
    InitLibcurlOnce();
    auto handles = std::make_unique<Handles>();
    handles->multi = curl_multi_init();
    handles->easy = curl_easy_init();
    handles->url = curl_url();
    if (handles->multi == nullptr || handles->easy == nullptr || handles->url == nullptr) return false;
    CURL* easy = handles->easy;
    bool ok = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, handles->error) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Handles::Debug) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_DEBUGDATA, handles.get()) == CURLE_OK;
    // One CWD with the whole directory, as it is given, and never a directory made on the server.
    ok = ok && curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE)) ==
                   CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok = ok &&
         curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeoutMs)) == CURLE_OK;
    ok = ok &&
         curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits_.lowSpeedBytesPerSecond)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits_.lowSpeedSeconds)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                                static_cast<long>(limits_.responseTimeoutSeconds)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::Read) == CURLE_OK;
    // Nothing is downloaded; what libcurl hands over of a SIZE request ("Content-Length: ...") is dropped
    // instead of going to the standard output.
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Discard) == CURLE_OK;
    if (!ok) return false;
    handles_ = std::move(handles);
    return true;
}

FtpStatus FtpClient::Fail(int code, std::string detail) const {
    FtpStatus status;
    status.code = code;
    status.detail = std::move(detail);
    return status;
}

FtpStatus FtpClient::Connect(const FtpServerAddress& server) {
    if (!handles_) return Fail(CURLE_FAILED_INIT, "the session is not open");
    const std::optional<std::string> host = FtpHostText(server.host);
    if (!host) return Fail(CURLE_URL_MALFORMAT, "not a host name or address");
    if (server.port < 1 || server.port > 65535) return Fail(CURLE_URL_MALFORMAT, "not a port number");
    server_ = server;
    server_.host = *host;
    CURL* easy = handles_->easy;
    CURLU* url = handles_->url;
    if (curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_HOST, server_.host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_PORT, std::to_string(server_.port).c_str(), 0) != CURLUE_OK) {
        return Fail(CURLE_URL_MALFORMAT, "not a host name or address");
    }
    bool ok = curl_easy_setopt(easy, CURLOPT_USERNAME, server_.user.c_str()) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_PASSWORD, server_.password.c_str()) == CURLE_OK;
    if (!server_.extraCaFile.empty()) {
        ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCaFile) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &server_.extraCaFile) == CURLE_OK;
    }
    const long useSsl = server_.tls == FtpTls::kRequired ? CURLUSESSL_ALL
                        : server_.tls == FtpTls::kOff    ? CURLUSESSL_NONE
                                                         : CURLUSESSL_TRY;
    ok = ok && curl_easy_setopt(easy, CURLOPT_USE_SSL, useSsl) == CURLE_OK;
    if (!ok) return Fail(CURLE_FAILED_INIT, "the session could not be set up");
    handles_->authAccepted = false;
    handles_->tlsText.clear();
    directoryPath_ = "/";
    // The login directory: libcurl logs in and stops there.
    const FtpStatus status = Perform("/", nullptr);
    encrypted_ = status.ok() && handles_->authAccepted;
    tlsDescription_ = encrypted_ ? handles_->tlsText : std::string();
    return status;
}

// "logs" becomes "/logs/", relative to the login directory, and "/abs" becomes "//abs/". The
// closing slash makes libcurl take the last part as a directory and not as a file. After a failure
// the earlier directory stays selected.
FtpStatus FtpClient::ChangeDirectory(std::string_view directory) {
    // libcurl takes the URL's path without its first "/" as the directory: "/" + "/abs" selects "/abs".
    const std::string path = "/" + std::string(directory) + "/";
    const FtpStatus status = Perform(path, nullptr);
    if (status.ok()) directoryPath_ = path;
    return status;
}

std::string FtpClient::TemporaryName(std::string_view remoteName) { return "." + std::string(remoteName) + ".part"; }

FtpStatus FtpClient::PutFile(std::FILE* source, std::string_view remoteName) {
    if (source == nullptr) return Fail(CURLE_READ_ERROR, "no file");
    const long start = std::ftell(source);
    const std::string name(remoteName);
    const std::string temporary = TemporaryName(remoteName);
    Transfer upload;
    upload.upload = true;
    upload.source = source;
    FtpStatus status = Perform(directoryPath_ + temporary, &upload);
    if (!status.ok()) return status;
    // A short file never takes the report's name.
    status = CheckStoredSize(temporary, upload.fileBytes, upload.lineEnds);
    if (!status.ok()) {
        Transfer remove;
        remove.Quote("*DELE " + temporary);
        // The short file's removal is a courtesy ("*": allowed to fail): one left behind keeps its temporary
        // name, never the report's, and the failure returned is the short file's.
        (void)Perform(directoryPath_, &remove);
        return status;
    }

    Transfer rename;
    rename.Quote("RNFR " + temporary);
    rename.Quote("RNTO " + name);
    status = Perform(directoryPath_, &rename);
    if (status.code != CURLE_QUOTE_ERROR) return status;

    // Some servers refuse to rename onto an existing file: the old one goes first, then the new one takes
    // its name (a reader finds no file for a moment, never a partial one).
    Transfer replace;
    replace.Quote("*DELE " + name);
    replace.Quote("RNFR " + temporary);
    replace.Quote("RNTO " + name);
    status = Perform(directoryPath_, &replace);
    if (status.code != CURLE_QUOTE_ERROR || start < 0 || std::fseek(source, start, SEEK_SET) != 0) return status;

    // An account that may store but not rename: the file is stored under its own name, and the part file
    // removed where the account may delete.
    Transfer direct;
    direct.upload = true;
    direct.source = source;
    direct.Quote("*DELE " + temporary);
    status = Perform(directoryPath_ + name, &direct);
    if (!status.ok()) return status;
    return CheckStoredSize(name, direct.fileBytes, direct.lineEnds);
}

FtpStatus FtpClient::CheckStoredSize(const std::string& name, std::uint64_t fileBytes, std::uint64_t lineEnds) {
    // SIZE counts the bytes as stored: binary type, so that the server need not work out the ASCII form.
    if (curl_easy_setopt(handles_->easy, CURLOPT_TRANSFERTEXT, 0L) != CURLE_OK) return FtpStatus{};
    const FtpStatus asked = Perform(directoryPath_ + name, nullptr);
    curl_off_t size = -1;
    const bool answered = asked.ok() &&
                          curl_easy_getinfo(handles_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK &&
                          size >= 0;
    // Back to the mode the handle had a moment ago: libcurl refuses this option only for a bad value.
    (void)curl_easy_setopt(handles_->easy, CURLOPT_TRANSFERTEXT, 1L);
    // A server that does not answer SIZE is taken at its word (226).
    if (!answered) return FtpStatus{};
    // An ASCII upload is stored with the server's own line ends: CR LF as they went, or LF alone.
    const auto stored = static_cast<std::uint64_t>(size);
    if (stored == fileBytes || stored == fileBytes - lineEnds) return FtpStatus{};
    return Fail(CURLE_PARTIAL_FILE, "the server holds " + std::to_string(stored) + " of the file's " +
                                        std::to_string(fileBytes) + " bytes");
}

FtpStatus FtpClient::Perform(const std::string& path, Transfer* transfer) {
    if (!handles_) return Fail(CURLE_FAILED_INIT, "the session is not open");
    if (cancel_ != nullptr && cancel_->Aborted()) return Fail(CURLE_ABORTED_BY_CALLBACK, "the program is ending");
    CURL* easy = handles_->easy;
    if (curl_url_set(handles_->url, CURLUPART_PATH, path.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
        return Fail(CURLE_URL_MALFORMAT, "not a path");
    }
    const bool upload = transfer != nullptr && transfer->upload;
    bool ok = curl_easy_setopt(easy, CURLOPT_CURLU, handles_->url) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_UPLOAD, upload ? 1L : 0L) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_NOBODY, upload ? 0L : 1L) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_READDATA, transfer) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_POSTQUOTE, transfer ? transfer->postQuote : nullptr) == CURLE_OK;
    if (!ok) return Fail(CURLE_FAILED_INIT, "the transfer could not be set up");
    handles_->error[0] = '\0';

    CURLM* multi = handles_->multi;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return Fail(CURLE_FAILED_INIT, "the transfer did not start");
    if (cancel_ != nullptr) cancel_->Watch(multi);
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        // Tested after Watch, so an Abort before it is seen here and one after it wakes the poll.
        if (cancel_ != nullptr && cancel_->Aborted()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0) break;
        if (curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    if (cancel_ != nullptr) cancel_->Watch(nullptr);
    // Tidying up after the transfer, whose result is already taken: neither call can change it.
    (void)curl_multi_remove_handle(multi, easy);
    (void)curl_easy_setopt(easy, CURLOPT_POSTQUOTE, nullptr);  // as above

    FtpStatus status;
    status.code = result;
    if (result != CURLE_OK) {
        long reply = 0;
        if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply) == CURLE_OK) status.serverReply = reply;
        status.tlsProblem = IsTlsFailure(result);
        status.detail = handles_->error[0] != '\0' ? std::string(handles_->error) : curl_easy_strerror(result);
        if (result == CURLE_ABORTED_BY_CALLBACK) status.detail = "the program is ending";
    }
    return status;
}

}  // namespace platform
