#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/rfid_api.h"

namespace platform {

// The handheld's RFID reader as a simulator, for headless runs, demos and tests. It behaves like the device
// in what the program can see: one reader is found and opened; its trigger reports presses and releases
// to the registered callback; an inventory answers the tags that are in the antenna's field (put there with
// PresentTags) and otherwise takes the time a real inventory takes (25 ms of the clock, cut short when
// tags come, the trigger is released or the reader is closed) before it answers with no tag.
//
// Named failure modes: absent (no reader is found, so opening fails) and failing inventories (the next
// inventories fail). Safe to use from several threads; the callback is called on the thread that presses
// or releases the trigger, with no lock held. The clock must outlive the simulator.
class SimulatedRfid final : public RfidApi {
  public:
    static constexpr std::uint32_t kInventoryMs = 25;

    explicit SimulatedRfid(const Clock& clock);

    void SetAbsent(bool absent);
    void FailInventories(int count);
    // Tags that come into the field: the next inventory answers them, in this order (at most 32 at once;
    // more answer the inventory after). Tags not read by the time ClearTags is called have passed by.
    void PresentTags(std::vector<std::vector<std::uint8_t>> tags);
    void ClearTags();
    // The hardware trigger. The registered callback is told; false when none is registered (the press
    // goes nowhere) or the trigger already is in that position.
    bool PressTrigger();
    bool ReleaseTrigger();

    bool TriggerPressed() const;
    bool TriggerCallbackRegistered() const;
    bool ReaderOpen() const;
    int PowerState() const;
    // Every power state set, oldest first.
    std::vector<int> PowerStateHistory() const;
    // How often the power state has been asked for.
    int PowerStateQueries() const;
    int Inventories() const;
    std::size_t TagsWaiting() const;

    int Open(RfidHandle* handle) override;
    int FindFirst(RfidHandle handle, RfidReaderDescription* description, RfidSearchHandle* search) override;
    int FindClose(RfidHandle handle, RfidSearchHandle search) override;
    int OpenReader(RfidHandle handle, std::uint32_t readerId) override;
    int EnableTriggerCallback(RfidRegistration* registration, RfidHandle handle, int enable,
                              RfidTriggerCallback* callback, std::uint32_t mask) override;
    int GetPowerState(RfidHandle handle, int* state) override;
    int SetPowerState(RfidHandle handle, int state) override;
    int ReadTagInventory(RfidHandle handle, RfidInventory* inventory, int mode) override;
    int CloseReader(RfidHandle handle) override;
    int Close(RfidHandle* handle) override;

  private:
    bool IsApiHandle(RfidHandle handle) const REQUIRES(mutex_) { return apiOpen_ && handle == kApiHandle; }
    bool TellTrigger(bool pressed);
    void Changed();

    static constexpr RfidHandle kApiHandle = 0x52464944;  // "RFID"
    static constexpr std::uint32_t kReaderId = 7;

    const Clock& clock_;
    mutable platform::Mutex mutex_;
    bool absent_ GUARDED_BY(mutex_) = false;
    int failures_ GUARDED_BY(mutex_) = 0;
    bool apiOpen_ GUARDED_BY(mutex_) = false;
    bool readerOpen_ GUARDED_BY(mutex_) = false;
    int powerState_ GUARDED_BY(mutex_) = 0;
    std::vector<int> powerHistory_ GUARDED_BY(mutex_);
    int powerQueries_ GUARDED_BY(mutex_) = 0;
    int inventories_ GUARDED_BY(mutex_) = 0;
    std::vector<std::vector<std::uint8_t>> field_ GUARDED_BY(mutex_);
    RfidTriggerCallback* callback_ GUARDED_BY(mutex_) = nullptr;
    bool pressed_ GUARDED_BY(mutex_) = false;
    // Counts the events that end a running inventory early; read by its pause without the lock.
    std::atomic<std::uint64_t> changes_{0};
};

}  // namespace platform
