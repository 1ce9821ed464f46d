#pragma once

namespace comm {

// The outcome of one FTP upload (SendFtpMessage). 1 and 2 mean no FTP server can be reached now: every FTP
// message waits for the next worker. 3, 4 and 5 leave this message for a later attempt and the worker goes
// on with the next one. 8 gives the message up.
enum class FtpResult : int {
    kSent = 0,
    kNoSession = 1,     // the FTP session could not be set up
    kNoConnection = 2,  // no connection or no login (also: the server's TLS certificate was not accepted)
    kNoDirectory = 3,   // the setup's remote directory could not be selected
    kSendFailed = 4,    // the upload did not complete
    kNotSetUp = 5,      // the message's setup names no server, or no valid port
    kGivenUp = 8,       // the file to send is gone, or its name on the server would not be a plain file name
};

}  // namespace comm
