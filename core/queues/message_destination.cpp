/*
 * Picks, by message type, the one setting that names where a message goes, working only on the
 * settings passed in, so it needs no lock and reads no store.
 */
#include "core/queues/message_destination.h"

namespace core {

std::string MessageDestination(const OutputMessage& message, const MessageDestinationSettings& settings) {
    switch (message.messageType) {
        case kMessageEmail:
            return message.emailKind == kEmailTrackReport ? settings.emailSendTo : settings.makerEmailSendTo;
        case kMessageFtp:
            // The number comes from the producer; one outside the four setups names no server.
            if (message.ftpServerNumber < 0 ||
                message.ftpServerNumber >= static_cast<int>(settings.ftpServerName.size())) {
                return {};
            }
            return settings.ftpServerName[static_cast<std::size_t>(message.ftpServerNumber)];
        case kMessageFtpMaker:
            return settings.makerFtpServerName;
        case kMessageHostFile:
            // With the default settings the text is not empty: a blank address and port 0 give " -
            // 0".
            return settings.hostIpAddress + " - " + std::to_string(settings.hostPort);
        default:
            return {};
    }
}

}  // namespace core
