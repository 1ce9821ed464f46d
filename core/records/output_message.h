#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records/record_layout.h"

namespace core {

inline constexpr int kOutputQueueSize = 200;
inline constexpr int kMessageStatusSize = 200;
inline constexpr int kMessageFileNameSize = 101;  // up to 100 characters and a zero
inline constexpr int kStatusSourceFileNameSize = 103;
inline constexpr int kMessageDestinationSize = 44;

// Message types: the channel and kind of an output message.
inline constexpr int kMessageEmail = 3;
inline constexpr int kMessageFtp = 4;            // to one of the user's FTP setups (ftpServerNumber)
inline constexpr int kMessageFtpMaker = 5;       // to the maker's FTP server
inline constexpr int kMessageHostFile = 6;       // file to the host software over the host link
inline constexpr int kMessageOemFtp = 7;         // OEM transmit file by FTP
inline constexpr int kMessageHostTest = 8;       // host link test message
inline constexpr int kMessageBluetoothTag = 10;  // tag forwarded over Bluetooth
inline constexpr int kMessageFtpNoTrack = 17;    // FTP of a file of no track (test file)
inline constexpr int kMessageAnyFtp = 19;        // in a search only: any of the FTP types
inline constexpr int kMessageFtpSite = 22;       // FTP of a site-edition file (FTP setup 2)
inline constexpr int kMessageNetworkTag = 24;    // tag forwarded over the network
inline constexpr int kMessageTypeMin = 2;
inline constexpr int kMessageTypeMax = 25;

// E-mail kinds of type 3 messages.
inline constexpr int kEmailTrackReport = 0;
inline constexpr int kEmailMaintLog = 1;
inline constexpr int kEmailCommLog = 2;
inline constexpr int kEmailOemFile = 3;
inline constexpr int kEmailTestMessage = 16;

// True for the FTP types that a search for kMessageAnyFtp matches.
constexpr bool IsFtpMessageType(int type) {
    return type == kMessageFtp || type == kMessageFtpMaker || type == kMessageOemFtp || type == kMessageFtpNoTrack ||
           type == kMessageFtpSite;
}

// One entry of the output queue: a file waiting to be sent on one channel. Kept in memory only, but with
// the fixed layout of the original table so that copies are plain byte copies.
struct OutputMessage {
    std::int32_t inUse;          // 1 = occupied
    std::int32_t messageType;    // kMessage... 2-25
    std::int32_t transferMode;   // FTP messages: 1 or 2, as the request sets it
    std::uint32_t creationTime;  // local seconds since 1970 of the request
    // A bare name in the data folder or an absolute path, as the producer gives it.
    char fileToSend[kMessageFileNameSize];
    char sourceFileName[kMessageFileNameSize];  // the name the file was written under (FTP sends it so)
    char bodyFile[kMessageFileNameSize];        // e-mail: full path of the body text file, or empty
    std::uint8_t padding0;
    // The message's track, -1 for none; in forwarded tag messages (10, 24) the message number that the
    // acknowledgement must carry.
    std::int32_t trackIndex;
    std::int32_t emailKind;
    std::int32_t messageNumber;    // always -1
    std::int32_t ftpServerNumber;  // types 4 and 17: FTP setup 0-3
    std::uint8_t reserved[16];
};

static_assert(kIsFileRecord<OutputMessage>);
static_assert(sizeof(OutputMessage) == 352);
static_assert(offsetof(OutputMessage, inUse) == 0);
static_assert(offsetof(OutputMessage, messageType) == 4);
static_assert(offsetof(OutputMessage, transferMode) == 8);
static_assert(offsetof(OutputMessage, creationTime) == 12);
static_assert(offsetof(OutputMessage, fileToSend) == 16);
static_assert(offsetof(OutputMessage, sourceFileName) == 117);
static_assert(offsetof(OutputMessage, bodyFile) == 218);
static_assert(offsetof(OutputMessage, trackIndex) == 320);
static_assert(offsetof(OutputMessage, emailKind) == 324);
static_assert(offsetof(OutputMessage, messageNumber) == 328);
static_assert(offsetof(OutputMessage, ftpServerNumber) == 332);
static_assert(offsetof(OutputMessage, reserved) == 336);

// One line of the message history shown on the message status screen.
struct MessageStatusRecord {
    std::int32_t inUse;  // 1 = holds a message
    std::int32_t messageType;
    std::int32_t transferMode;
    std::uint32_t creationTime;
    char fileToSend[kMessageFileNameSize];
    char sourceFileName[kStatusSourceFileNameSize];
    std::int32_t trackIndex;
    std::int32_t emailKind;
    std::uint32_t sentTime;  // 0 until the message was sent or dropped, then that time
    char destination[kMessageDestinationSize];
    std::int32_t queueIndex;  // the message's index in the output queue
    std::uint8_t deleted;     // 1 = removed without being sent
    std::uint8_t reserved[19];
};

static_assert(kIsFileRecord<MessageStatusRecord>);
static_assert(sizeof(MessageStatusRecord) == 300);
static_assert(offsetof(MessageStatusRecord, inUse) == 0);
static_assert(offsetof(MessageStatusRecord, messageType) == 4);
static_assert(offsetof(MessageStatusRecord, transferMode) == 8);
static_assert(offsetof(MessageStatusRecord, creationTime) == 12);
static_assert(offsetof(MessageStatusRecord, fileToSend) == 16);
static_assert(offsetof(MessageStatusRecord, sourceFileName) == 117);
static_assert(offsetof(MessageStatusRecord, trackIndex) == 220);
static_assert(offsetof(MessageStatusRecord, emailKind) == 224);
static_assert(offsetof(MessageStatusRecord, sentTime) == 228);
static_assert(offsetof(MessageStatusRecord, destination) == 232);
static_assert(offsetof(MessageStatusRecord, queueIndex) == 276);
static_assert(offsetof(MessageStatusRecord, deleted) == 280);
static_assert(offsetof(MessageStatusRecord, reserved) == 281);

// An empty entry: texts empty, trackIndex and messageNumber -1, every other number 0. Producers start
// from it and fill what their message needs.
inline OutputMessage EmptyOutputMessage() {
    OutputMessage message{};
    message.trackIndex = -1;
    message.messageNumber = -1;
    return message;
}

// An empty status record: texts empty, trackIndex -1, every other number 0.
inline MessageStatusRecord EmptyMessageStatusRecord() {
    MessageStatusRecord record{};
    record.trackIndex = -1;
    return record;
}

}  // namespace core
