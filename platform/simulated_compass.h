#pragma once

#include "platform/compass_api.h"
#include "platform/mutex.h"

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
    mutable platform::Mutex mutex_;
    int heading_ GUARDED_BY(mutex_) = -1;
    int silentReads_ GUARDED_BY(mutex_) = 0;
    bool open_ GUARDED_BY(mutex_) = false;
    bool connected_ GUARDED_BY(mutex_) = false;
    int opens_ GUARDED_BY(mutex_) = 0;
    int closes_ GUARDED_BY(mutex_) = 0;
    int reads_ GUARDED_BY(mutex_) = 0;
};

}  // namespace platform
