/*
 * Runs a reader thread that sleeps until a trigger pull, turns the pulled tags into log lines and
 * queue entries, and reports how many the queue took. Pull and the thread share one mutex and one
 * condition variable: pullPending_ carries the request over, pullDone_ and queuedCount_ carry the
 * answer back. stop_ ends the wait on either side, which lets Close finish the thread.
 */
#include "program/simulated_handheld_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tags/tag_decoder.h"

namespace program {

namespace {

inline constexpr int kSourceRfReader = 12;
inline constexpr int kMaxKeptBytes = tags::kRawReadDataSize - 1;  // room for the zero byte
inline constexpr std::size_t kLoggedBytes = 20;

// " XX" for each of the first 20 bytes; bytes past the end of a shorter tag show as 00 (the zero byte
// after the data and an empty buffer beyond it).
std::string HexLogLine(const std::vector<std::uint8_t>& tag) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    // The line has a fixed length of 60 characters: a tag of the single byte 0x2A gives " 2A"
    // followed by nineteen times " 00".
    for (std::size_t i = 0; i < kLoggedBytes; ++i) {
        const std::uint8_t b = i < tag.size() ? tag[i] : 0;
        line += ' ';
        line += kHex[b >> 4];
        line += kHex[b & 15];
    }
    return line;
}

}  // namespace

SimulatedHandheldReader::SimulatedHandheldReader(tags::RawReadQueue& queue, core::Diagnostics& diagnostics,
                                                 const platform::Clock& clock, core::DeviceWaker& waker)
    : queue_(queue), diagnostics_(diagnostics), clock_(clock), waker_(waker), thread_([this] { ThreadBody(); }) {}

SimulatedHandheldReader::~SimulatedHandheldReader() { Close(); }

void SimulatedHandheldReader::Close() {
    {
        // The lock is released before the join, because the thread needs the mutex to wake and see
        // stop_; joining while holding it would deadlock.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

int SimulatedHandheldReader::Pull(std::vector<std::vector<std::uint8_t>> tags) {
    std::unique_lock lock(mutex_);
    if (stop_) return 0;
    pendingTags_ = std::move(tags);
    pullPending_ = true;
    pullDone_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return pullDone_ || stop_; });
    const int queued = pullDone_ ? queuedCount_ : 0;
    pullDone_ = false;
    return queued;
}

void SimulatedHandheldReader::ThreadBody() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pullPending_ || stop_; });
        // Stop is tested before the pending pull, so a pull not yet picked up is dropped.
        if (stop_) return;
        std::vector<std::vector<std::uint8_t>> tags = std::move(pendingTags_);
        pullPending_ = false;
        // Logging and queueing run without the mutex, so Close can set stop_ meanwhile; its join
        // still waits for this cycle to end.
        lock.unlock();
        const int queued = ReadCycle(tags);
        lock.lock();
        queuedCount_ = queued;
        pullDone_ = true;
        changed_.notify_all();
    }
}

int SimulatedHandheldReader::ReadCycle(const std::vector<std::vector<std::uint8_t>>& tags) {
    // The cycle's time is taken once, when the inventory begins: every tag of the pull shares it.
    const std::uint32_t readTime = platform::LocalStamp32(clock_);
    int queued = 0;
    for (const std::vector<std::uint8_t>& tag : tags) {
        diagnostics_.WriteCommLog(core::kCommRfReader, core::kCommReceived, HexLogLine(tag));
        tags::RawTagRead read{};
        read.inUse = 1;
        read.source = kSourceRfReader;
        read.encoding = tags::kEncodingSixBitBytes;
        read.readTime = readTime;
        // A 200-byte tag is cut to kMaxKeptBytes, so the zero byte written at data[length] stays
        // inside the array.
        const int length = std::min<int>(static_cast<int>(tag.size()), kMaxKeptBytes);
        std::memcpy(read.data, tag.data(), static_cast<std::size_t>(length));
        read.data[length] = 0;
        read.length = length;
        // A negative result means the read was not taken; it is left out of the count, but the
        // wake-up below still happens.
        if (queue_.AddMessageRFComm(read) >= 0) ++queued;
        waker_.WakeDevice();
    }
    return queued;
}

}  // namespace program
