#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "platform/clock.h"
#include "tags/raw_read_queue.h"

namespace program {

// The handheld's RF reader as a simulator: a reader thread that, for each trigger pull, does what the
// device's reader thread does with the tags that answered one inventory: one hexadecimal line per tag to the
// communication log ("RF Reader", received), one RawTagRead per tag to the raw-read queue (source 12,
// encoding 4: one six-bit value per byte, the same read time for every tag of the pull, the data followed by
// a zero byte, at most 151 bytes kept), and a wake-up of the device after each tag.
//
// The queue, diagnostics, clock and waker must outlive the reader. Pull and Close are for the main thread;
// the reader thread runs from construction until Close (or destruction).
class SimulatedHandheldReader {
  public:
    SimulatedHandheldReader(tags::RawReadQueue& queue, core::Diagnostics& diagnostics, const platform::Clock& clock,
                            core::DeviceWaker& waker);
    ~SimulatedHandheldReader();

    SimulatedHandheldReader(const SimulatedHandheldReader&) = delete;
    SimulatedHandheldReader& operator=(const SimulatedHandheldReader&) = delete;

    // One trigger pull in which these tags answer, in this order. Returns when the reader thread has handed
    // every tag to the queue, with the number the queue took (a full queue drops a read without a word, as
    // the device's reader does). After Close nothing is read and 0 is returned.
    int Pull(std::vector<std::vector<std::uint8_t>> tags);

    // Stops and joins the reader thread. Further calls do nothing.
    void Close();

  private:
    void ThreadBody();
    // One pull on the reader thread: the reads it queued.
    int ReadCycle(const std::vector<std::vector<std::uint8_t>>& tags);

    tags::RawReadQueue& queue_;
    core::Diagnostics& diagnostics_;
    const platform::Clock& clock_;
    core::DeviceWaker& waker_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<std::uint8_t>> pendingTags_;
    bool pullPending_ = false;
    bool pullDone_ = false;
    int queuedCount_ = 0;
    bool stop_ = false;
    std::thread thread_;  // last: starts once everything above is set
};

}  // namespace program
