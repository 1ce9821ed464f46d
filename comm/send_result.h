#pragma once

namespace comm {

// Results of one transfer, shared by the TCP senders. After kSendOk the message is marked sent and removed,
// after kSendFileMissing marked dropped and removed; after any other result it stays queued for a later
// attempt.
enum SendResult : int {
    kSendOk = 0,
    kSendNoSocket = 2,         // no socket could be created
    kSendNotBound = 3,         // the socket could not be bound
    kSendNoConnection = 4,     // the peer could not be reached
    kSendProtocolFailure = 5,  // a send or receive failed, or the peer's reply was wrong
    kSendNoAcknowledgement = 6,
    kSendFileMissing = 8,  // the file to send does not exist
};

// What the message status screen shows for a message that waits after this result.
constexpr const char* SendResultWaitText(SendResult result) {
    switch (result) {
        case kSendNoConnection:
            return "Waiting: no connection";
        case kSendProtocolFailure:
            return "Waiting: transfer failed";
        case kSendNoAcknowledgement:
            return "Waiting: no acknowledgement";
        default:
            return "Waiting: no socket";
    }
}

// True when the message is finished with: sent, or given up for good.
constexpr bool IsFinalSendResult(SendResult result) { return result == kSendOk || result == kSendFileMissing; }

}  // namespace comm
