#pragma once

namespace platform {

// The handheld's electronic compass, as the program uses it: open the device, connect to it with the value
// the open gave, read the calibrated heading, disconnect, close with the value the disconnect gave. The
// program relies only on the heading; the results of the other calls are passed on but never tested.
// Implementations are safe to call from any thread.
class CompassApi {
  public:
    virtual ~CompassApi() = default;

    // Returns the value to pass to Connect.
    virtual int Open() = 0;
    virtual int Connect(int openValue) = 0;
    // Fills the heading in whole degrees (0-359), or leaves it as it was (the caller sets -1 first) when the
    // compass has none to give. The result is the device's status code.
    virtual int GetCalibratedHeading(int* heading) = 0;
    // Returns the value to pass to Close.
    virtual int Disconnect() = 0;
    virtual int Close(int disconnectValue) = 0;
};

}  // namespace platform
