#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "comm/oem/oem_transmit_file.h"
#include "core/records/output_message.h"
#include "core/settings/settings.h"

namespace comm {

// The error memories of the FTP servers: one per FTP setup (0-3), one for the maker's server and one for
// the servers that OEM transmit files name themselves.
inline constexpr int kFtpSetupSlots = core::kFtpSetupCount;
inline constexpr int kMakerFtpSlot = kFtpSetupSlots;
inline constexpr int kOemFtpSlot = kFtpSetupSlots + 1;
inline constexpr int kFtpSlotCount = kFtpSetupSlots + 2;

// Where one FTP message goes: the server values of its setup.
struct FtpDestination {
    int slot = 0;             // its error memory
    std::string server;       // what is connected to: the IP address when one is set, else the host name
    std::string logName;      // how the maintenance log names the server: the host name, else the IP address
    std::string portText;     // the port as the setup gives it
    std::optional<int> port;  // nothing when that text is no port number
    std::string directory;    // empty: the login directory
    std::string user;
    std::string password;
};

// The port of a setup's port text: blanks around it are ignored, an empty text is defaultPort (the maker's
// accounts' "ftp_default_port", 21), and anything but the digits of a number from 1 to 65535 is no port.
std::optional<int> FtpPortFromText(std::string_view text, int defaultPort);

// The server of a message of type 4 or 17 (the FTP setup its ftpServerNumber names), 22 (FTP setup 1, the
// second, which holds the site's server) or 5 (the maker's server, whose port comes from the maker's accounts). Nothing
// for an FTP setup number outside 0-3 or another type. Any thread (the settings' getters lock).
std::optional<FtpDestination> SetupFtpDestination(const core::OutputMessage& entry, const core::Settings& settings);

// The server of a type 7 message, from its OEM transmit file's first record; the "DEFAULT" form takes the first
// FTP setup's (0) server, port, directory and login.
FtpDestination OemFtpDestination(const OemFtpFile& file, const core::Settings& settings);

}  // namespace comm
