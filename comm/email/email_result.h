#pragma once

namespace comm {

// The outcome of one SMTP session or command. Results 1 to 4 mean the server cannot be reached: all e-mail
// waits, as after 9. 5 and 6 leave this message for a later attempt; 7 gives it up.
enum class EmailResult : int {
    kSent = 0,
    kNoHost = 1,        // the server name was not resolved
    kNoSocket = 2,      // no socket could be created
    kNotBound = 3,      // the socket could not be bound
    kNoConnection = 4,  // no connection (also: the server's certificate was not accepted)
    kSendFailure = 5,
    kNoReply = 6,           // no reply, or not the one expected
    kPermanentFailure = 7,  // the server refused this message for good, or the message cannot be built
    // The server refused the handheld as a whole: a reply beginning with "5" to the greeting, EHLO, the
    // login or MAIL FROM. No message can go until the setup or the server is put right.
    kHandheldRefused = 9,
};

}  // namespace comm
