#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data_folder.h"

namespace core {

class Diagnostics;

// Whether a mail or FTP server is spoken to over TLS: "when offered" (the server's offer is taken, else the
// session goes in the clear), "required" (no TLS, no session: the login never goes in the clear) or "off".
enum class TlsChoice : int { kWhenOffered = 0, kRequired = 1, kOff = 2 };

// The choice as the accounts file, the setup dialogs and the tool write it, and back (nothing for another text).
std::string_view TlsChoiceText(TlsChoice choice);
std::optional<TlsChoice> ParseTlsChoice(std::string_view text);

// The accounts file's keys of the choices: the mail server's, and those of FTP setups 1 to 4 (index 0-3).
inline constexpr std::string_view kSmtpTlsKey = "smtp_tls";
inline constexpr std::string_view kFtpTlsKeys[4] = {"ftp1_tls", "ftp2_tls", "ftp3_tls", "ftp4_tls"};

// The maker's e-mail and FTP accounts, the site FTP account of customer code 9, the service code and the
// key of the per-unit unlock code, and the internet time server. None of the accounts is built into the
// program: they come from "maker accounts.conf" in the data folder, and each one missing there is empty.
struct MakerAccounts {
    std::string smtpServer;
    int smtpPort = 587;
    std::string replyAddress;
    std::string emailUser;
    std::string emailPassword;
    std::string sendTo;
    std::string ftpServer;
    // The maker's FTP server port (key "maker_ftp_port"). The built-in setup's port text holds only 4
    // digits, so the sender takes the port from here.
    int ftpPort = 21;
    std::string ftpPath;
    std::string ftpUser;
    std::string ftpPassword;
    std::string siteFtpServer;
    std::string siteFtpUser;
    std::string siteFtpPassword;
    std::string serviceCode;  // 8 digits, or empty: then no service code unlocks
    std::string makerKey;     // empty: the per-unit 4-digit code is disabled
    // The device paths of the serial ports "COM1:" to "COM99:" (keys "com1_device" to "com99_device"), by
    // port number; a port not named here is the Bluetooth serial device of its number (SerialDevicePath).
    std::map<int, std::string> serialDevices;
    // The daytime (RFC 867) server of the internet clock update: "nist_time_server = host[:port]", an IPv6
    // address in brackets when a port follows it.
    std::string nistTimeHost = "time.nist.gov";
    int nistTimePort = 13;
    bool nistTimeServerNamed = false;  // the file names the server (else the default above stands)
    // Whether a time received from the host software or the time server sets the machine's system clock
    // ("set_system_clock=1"). By default only the program's own clock takes it: a reply nobody vouches for
    // does not move the clock of every other program on the machine.
    bool setSystemClock = false;
    // A certificate authority file (PEM) trusted for the mail server's TLS certificate beside the system's
    // trust store: a site's own mail server. Empty: the system's trust store only.
    std::string smtpCaFile;
    // The same for the TLS certificates of the FTP servers (key "ftp_ca_file").
    std::string ftpCaFile;
    // The desktop window's file of the tags in its simulated reader's field (key "simulated_tags"; a relative
    // path is in the data folder), as its --tags option names one. Empty: the tags come from scripts only.
    std::string simulatedTags;
    // The port of an FTP setup whose port text is empty (key "ftp_default_port"): the FTP port 21 unless a
    // site's servers all listen on another one.
    int ftpDefaultPort = 21;
    // The TLS choice of the mail server (key "smtp_tls"), of FTP setups 1 to 4 ("ftp1_tls" ... "ftp4_tls") and
    // of the maker's FTP server ("maker_ftp_tls").
    TlsChoice smtpTls = TlsChoice::kWhenOffered;
    std::array<TlsChoice, 4> ftpTls{};
    TlsChoice makerFtpTls = TlsChoice::kWhenOffered;
};

inline constexpr std::string_view kMakerAccountsFileName = "maker accounts.conf";

// Reads "key=value" lines; blanks around keys and values are ignored, '#' starts a comment line, empty
// lines are skipped. An unknown key, a line without '=', a port outside 1-65535 or a service code that is
// not 8 digits, or an empty serial device path is ignored with a line in the maintenance log (when diagnostics is
// given).
MakerAccounts ParseMakerAccounts(std::string_view text, Diagnostics* diagnostics);

// The accounts file of the data folder; a missing file gives all accounts empty, and so does one that cannot
// be read, is not a regular file or is longer than 64 KB (with a line in the maintenance log). Never blocks.
MakerAccounts LoadMakerAccounts(const platform::DataFolder& folder, Diagnostics* diagnostics);

// The internet time server as "nist_time_server" takes it ("host", "host:port", "[v6]:port"): true with the
// host and port filled (the port left as it was when the text names none).
bool ParseTimeServer(std::string_view text, std::string& host, int& port);

// The accounts file's text with each key set to its value: the key's first line replaced (any later line of
// it dropped) or a line appended; an empty value removes the key. Every other line, comments included, stays.
// A value holding a line break or another control character is not this file's: the caller refuses it.
std::string WithAccountValues(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values);

// Writes those keys into the data folder's accounts file, which is replaced whole and readable by its owner
// only (it holds passwords). False, with the file left as it was, when it exists and cannot be read as the
// accounts file, or when it cannot be written.
[[nodiscard]] bool SaveAccountValues(const platform::DataFolder& folder,
                                     const std::vector<std::pair<std::string, std::string>>& values);

// The device path of a serial port named as the program names them ("COM2:"): the path the accounts file
// gives for it, else "/dev/rfcomm2" (the Bluetooth serial link of that number). Empty for a name that is
// not "COM" followed by a number from 1 to 99 and ":".
std::string SerialDevicePath(const MakerAccounts& accounts, std::string_view portName);

}  // namespace core
