#pragma once

#include <array>
#include <string>

#include "core/records/output_message.h"

namespace core {

// The settings that name where a queued message goes, as the message status screen shows it.
struct MessageDestinationSettings {
    std::string emailSendTo;                   // first send-to address of the e-mail setup
    std::string makerEmailSendTo;              // first send-to address of the maker's e-mail setup
    std::array<std::string, 4> ftpServerName;  // server names of the four FTP setups
    std::string makerFtpServerName;
    std::string hostIpAddress;  // host setup
    int hostPort = 0;
};

// Where the output queue reads those settings (the settings store, wired by the program). Called on the
// thread that adds a message, never while the queue's lock is held.
class MessageDestinationSource {
  public:
    virtual ~MessageDestinationSource() = default;
    virtual MessageDestinationSettings GetMessageDestinationSettings() const = 0;
};

// The destination text of a message: the e-mail address for type 3 (the maker's for every kind but a
// track report), the FTP server name for types 4 and 5, "address - port" for type 6, empty otherwise.
// An FTP setup number outside 0-3 gives an empty text. At most 43 characters are kept by the caller.
std::string MessageDestination(const OutputMessage& message, const MessageDestinationSettings& settings);

}  // namespace core
