#pragma once

#include <mutex>

#include "platform/compass_api.h"

namespace platform {

// A compass for tests, demos and headless runs: its heading is set from outside (a script, a test) and it
// behaves like the device in what the program can see: it gives a heading only while it is open and
// connected, and it can be told to stay silent for a number of reads, as a compass that has just been
// switched on does before its first heading. Safe to use from several threads.
class SimulatedCompass final : public CompassApi {
  public:
    // The heading given from now on: whole degrees (taken modulo 360), or -1 for none.
    void SetHeading(int degrees);
    int Heading() const;
    // Failure mode "silent for N reads": the next `reads` heading reads give nothing, whatever the heading.
    void GoSilentFor(int reads);

    bool IsOpen() const;
    int OpenCount() const;
    int CloseCount() const;
    // Heading reads asked for, also those that gave nothing.
    int ReadCount() const;

    int Open() override;
    int Connect(int openValue) override;
    int GetCalibratedHeading(int* heading) override;
    int Disconnect() override;
    int Close(int disconnectValue) override;

  private:
    mutable std::mutex mutex_;
    int heading_ = -1;
    int silentReads_ = 0;
    bool open_ = false;
    bool connected_ = false;
    int opens_ = 0;
    int closes_ = 0;
    int reads_ = 0;
};

}  // namespace platform
