#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mutex.h"

namespace platform {

// How long an FTP session may wait before it gives up, so that a server that stops answering never holds
// the worker for long. libcurl measures the speed over its last few seconds, so a stalled upload ends about
// five seconds after lowSpeedSeconds have passed without progress: the defaults end it within a minute.
struct FtpLimits {
    std::uint32_t connectTimeoutMs = 30000;     // name lookup, TCP connection, TLS handshake and login
    std::uint32_t lowSpeedBytesPerSecond = 1;   // slower than this ...
    std::uint32_t lowSpeedSeconds = 50;         // ... for this long ends the transfer or the wait for a reply
    std::uint32_t responseTimeoutSeconds = 50;  // the longest wait for one reply of the server
};

// Whether the session uses TLS: when the server offers it, always (no TLS, no login), or never.
enum class FtpTls : int { kWhenOffered = 0, kRequired = 1, kOff = 2 };

// The server of one session. The password only ever goes to the server (never to a log).
struct FtpServerAddress {
    std::string host;  // a host name, an IPv6 address or dotted IPv4 (zero-padded groups are decimal)
    int port = 21;
    std::string user;
    std::string password;
    // A certificate authority file (PEM) trusted beside the system's trust store: a site's own server.
    std::string extraCaFile;
    FtpTls tls = FtpTls::kWhenOffered;
};

// The outcome of one step. libcurl's error code says what failed; the server's last reply code, when it
// sent one, says why.
struct FtpStatus {
    int code = 0;          // libcurl's result (CURLcode); 0 when the step was done
    long serverReply = 0;  // the server's last reply code (550 ...), 0 when none came
    // The TLS start failed: the server's certificate was not accepted, the handshake failed or the CA file
    // could not be read.
    bool tlsProblem = false;
    std::string detail;  // libcurl's description of the failure, for the log

    bool ok() const { return code == 0; }
    // The number a log line shows: the server's refusal (4xx or 5xx) when there was one, else libcurl's code.
    int ErrorNumber() const { return serverReply >= 400 ? static_cast<int>(serverReply) : code; }
};

// Ends the FTP sessions of a worker from another thread (the program's end): Abort makes the step in
// progress fail at once and every later step fail without connecting. Any thread.
class FtpCancel {
  public:
    void Abort();
    bool Aborted() const { return aborted_.load(std::memory_order_acquire); }

  private:
    friend class FtpClient;
    // The session whose wait an Abort must interrupt (null: none).
    void Watch(void* multi);

    std::atomic<bool> aborted_{false};
    platform::Mutex mutex_;
    void* multi_ GUARDED_BY(mutex_) = nullptr;
};

// One FTP session over libcurl: connect and log in, change to a directory, store files. Passive mode;
// explicit TLS ("AUTH TLS") whenever the server offers it, with the server's certificate checked against the
// system's trust store (and the extra CA file) and the host name or address it was given; a server without
// TLS is used in the clear as before. The steps share one control connection.
//
// Files are stored as ASCII ("TYPE A"): the local text's CR LF line ends travel as network line ends and
// the server stores them in its own form. A file is stored under a temporary name in the same directory
// and renamed to its own name once the server has taken all of it, so a file under that name is always
// whole (an existing one is replaced); an account that may not rename stores it under its own name. When
// the server answers SIZE afterwards, a stored size that is not the file's fails the upload.
//
// Owned and used by one worker thread; the cancel (when given) must outlive the client.
class FtpClient {
  public:
    FtpClient(const FtpLimits& limits, FtpCancel* cancel);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Prepares the session; false when libcurl cannot be set up.
    [[nodiscard]] bool Open();

    // Connects and logs in. Whether the session was encrypted is Encrypted() afterwards.
    [[nodiscard]] FtpStatus Connect(const FtpServerAddress& server);

    // Selects the directory ("CWD" with the text as given: relative to the login directory, or absolute
    // when it begins with "/").
    [[nodiscard]] FtpStatus ChangeDirectory(std::string_view directory);

    // Stores the rest of the open file (from its current position) under remoteName in the directory
    // selected last. remoteName must be a plain file name (no "/", no line break).
    [[nodiscard]] FtpStatus PutFile(std::FILE* source, std::string_view remoteName);

    // Whether the control connection is encrypted (after Connect).
    bool Encrypted() const { return encrypted_; }
    // The TLS protocol and cipher as libcurl reported them ("TLSv1.3 / TLS_AES_256_GCM_SHA384"), or empty.
    const std::string& TlsDescription() const { return tlsDescription_; }

    // The temporary name a file is stored under until it is complete.
    static std::string TemporaryName(std::string_view remoteName);

  private:
    struct Handles;
    struct Transfer;

    FtpStatus Perform(const std::string& path, Transfer* transfer);
    FtpStatus Fail(int code, std::string detail) const;
    // After an upload: when the server answers SIZE, the size it stored must be the file's.
    FtpStatus CheckStoredSize(const std::string& name, std::uint64_t fileBytes, std::uint64_t lineEnds);

    const FtpLimits limits_;
    FtpCancel* const cancel_;
    std::unique_ptr<Handles> handles_;
    FtpServerAddress server_;
    std::string directoryPath_;  // the URL path of the selected directory, ending in "/"
    bool encrypted_ = false;
    std::string tlsDescription_;
};

// A host text as libcurl must be given it: dotted IPv4 with zero-padded groups read as decimal ("010" is
// ten, where the C library would read octal), an IPv6 address in brackets, a host name as it is. Nothing
// for a text that is no host name (blanks, "/", "@" and the like could change what the URL names).
std::optional<std::string> FtpHostText(std::string_view host);

}  // namespace platform
