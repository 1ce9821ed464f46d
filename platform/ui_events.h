#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/mutex.h"

namespace platform {

// The window messages that device callbacks post to the user-interface thread (their numbers are the
// handheld's user messages 5 and 6).
enum class UiEventKind : std::int32_t {
    RfTrigger = 0x405,    // the RF reader's trigger changed; first parameter: 1 pressed, 0 released
    ScannerRead = 0x406,  // the barcode scanner completed a label read
};

struct UiEvent {
    UiEventKind kind = UiEventKind::RfTrigger;
    std::int32_t param1 = 0;
    std::int32_t param2 = 0;
};

// Where device callbacks post their events: the front end's event loop (the Qt window's, or the loop of a
// headless run), which hands each one to the devices on the user-interface thread in the order posted.
// PostUiEvent may be called from any thread, returns at once and never calls back into the caller; false
// when the event could not be queued.
class UiEventPoster {
  public:
    virtual ~UiEventPoster() = default;
    virtual bool PostUiEvent(const UiEvent& event) = 0;
};

// The event queue of a front end without an event loop of its own (headless runs, tests): posted from any
// thread, taken on the user-interface thread. Holds at most 1000 events, as a window's message queue
// holds a bounded number: a post beyond that is refused.
class UiEventQueue final : public UiEventPoster {
  public:
    static constexpr std::size_t kCapacity = 1000;

    bool PostUiEvent(const UiEvent& event) override {
        platform::MutexLock lock(mutex_);
        if (events_.size() >= kCapacity) return false;
        events_.push_back(event);
        return true;
    }
    // The oldest event, removed from the queue; nothing when none waits.
    std::optional<UiEvent> TakeUiEvent() {
        platform::MutexLock lock(mutex_);
        if (events_.empty()) return std::nullopt;
        const UiEvent event = events_.front();
        events_.pop_front();
        return event;
    }
    std::size_t Pending() const {
        platform::MutexLock lock(mutex_);
        return events_.size();
    }

  private:
    mutable platform::Mutex mutex_;
    std::deque<UiEvent> events_ GUARDED_BY(mutex_);
};

}  // namespace platform
