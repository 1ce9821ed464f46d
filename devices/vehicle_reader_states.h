#pragma once

namespace devices {

// The states of the vehicle reader's command/reply machine (VehicleReaderStatus::commandState). The numbers
// are the ones the status and the tests show. A state that starts a sequence sends its first command at once;
// every other state awaits the reply to the command named in it (a "#Done" unless said otherwise), and a reply
// that does not come in time fails the sequence.
enum VehicleReaderState : int {
    kReaderIdle = 0,

    // The link check: "#01" opens the command mode, "#00" closes it.
    kLinkCheck = 1,
    kLinkCheckAwaitOpen = 2,   // "#Done" or "#Error"
    kLinkCheckAwaitClose = 3,  // "#Done" ends the check, "#Error" asks for the frequency again

    // The poll for buffered tag reports ("\x05"); a "#Error" reopens the command mode and asks again ("#440").
    kPoll = 4,
    kPollAwaitReport = 5,  // "#Done" (nothing buffered), "#Error", or a tag report
    kPollAwaitOpen = 31,   // "#01" after the error
    kPollAwait440 = 32,    // any reply but "#Done"; "#Error" asks for the frequency again
                           // then "#00" closes as the clock setting does (kClockAwaitClose)

    // The clock setting: "#01", the time ("#20hh:mm:ss"), the date ("#21MM/DD/YY"), "#00".
    kSetClock = 7,
    kClockAwaitOpen = 8,
    kClockAwaitTime = 9,
    kClockAwaitDate = 10,
    kClockAwaitClose = 11,  // as kLinkCheckAwaitClose

    // The daily configuration: "#01", the model ("#505"), "#613", the frequency ("#647..."), the power ("#644"),
    // "#452", "#302", "#311", "#6170", "#6401", "#621", "#67F", "#442", "#63", "#00".
    kConfigure = 12,
    kConfigureAwaitOpen = 13,
    kConfigureAwaitModel = 14,  // the "#Mode..." reply
    kConfigureAwait613 = 15,    // "#Done" or "#Error"
    kConfigureAwaitFrequency = 16,
    kConfigureAwait644 = 18,
    kConfigureAwait452 = 20,
    kConfigureAwait302 = 21,
    kConfigureAwait311 = 22,
    kConfigureAwait6170 = 23,
    kConfigureAwait6401 = 24,  // "#Done" goes on; "#Error" ends the configuration with "#63" and a failed link
    kConfigureAwait621 = 25,
    kConfigureAwait67F = 26,
    kConfigureAwait442 = 27,
    kConfigureAwait63 = 28,         // only "#Copy"; a "#Done" in its place is ignored and the wait times out
    kConfigureAwaitClose = 29,      // as kLinkCheckAwaitClose
    kFrequencyRetryAwaitDone = 50,  // the frequency sent again after an "#Error"; then the model is asked again
};

}  // namespace devices
