#pragma once

#include <cstdint>

namespace platform {

using RfidHandle = std::uint32_t;  // 0: none
using RfidSearchHandle = std::uint32_t;
using RfidRegistration = std::uint32_t;  // trigger callback registration, 0: none

inline constexpr int kRfidTagBytes = 255;
inline constexpr int kRfidInventoryTags = 32;

// One tag of an inventory: its bytes as the reader delivers them (one six-bit value per byte).
struct RfidTagEntry {
    std::uint8_t byteCount;
    std::uint8_t bytes[kRfidTagBytes];
};

// The result of one inventory.
struct RfidInventory {
    std::int32_t tagsFound;  // nonzero when at least one tag answered
    std::int32_t tagCount;   // entries filled in tags (at most kRfidInventoryTags)
    RfidTagEntry tags[kRfidInventoryTags];
};

struct RfidReaderDescription {
    std::uint32_t words[4];  // words[1] is the reader identifier
};

// Told when the reader's trigger changes. Called on the RFID driver's own thread.
class RfidTriggerCallback {
  public:
    virtual ~RfidTriggerCallback() = default;
    // state: 1 pressed, 0 released. The result is passed back to the driver.
    virtual int OnRfidTrigger(int state) = 0;
};

// The handheld's RFID reader as the program uses it. Every call returns 0 on success. The program calls
// Open, FindFirst/FindClose, OpenReader, EnableTriggerCallback, CloseReader and Close on the
// user-interface thread, and GetPowerState, SetPowerState and ReadTagInventory on its reader thread.
// Power-state codes: 0 the reader's low-power state, 1 the state it is left in after an inventory.
class RfidApi {
  public:
    virtual ~RfidApi() = default;

    // Fills the handle.
    virtual int Open(RfidHandle* handle) = 0;
    // Success means a reader exists; its identifier is the description's second word.
    virtual int FindFirst(RfidHandle handle, RfidReaderDescription* description, RfidSearchHandle* search) = 0;
    virtual int FindClose(RfidHandle handle, RfidSearchHandle search) = 0;
    // Success means tags can be read.
    virtual int OpenReader(RfidHandle handle, std::uint32_t readerId) = 0;
    // enable 1: registers the callback for the trigger events of `mask` and sets *registration nonzero;
    // enable 0: unregisters it and sets *registration to 0.
    virtual int EnableTriggerCallback(RfidRegistration* registration, RfidHandle handle, int enable,
                                      RfidTriggerCallback* callback, std::uint32_t mask) = 0;
    virtual int GetPowerState(RfidHandle handle, int* state) = 0;
    virtual int SetPowerState(RfidHandle handle, int state) = 0;
    // One inventory of the tags in the antenna's field. The caller clears tagsFound and tagCount first.
    virtual int ReadTagInventory(RfidHandle handle, RfidInventory* inventory, int mode) = 0;
    virtual int CloseReader(RfidHandle handle) = 0;
    // Sets *handle to 0.
    virtual int Close(RfidHandle* handle) = 0;
};

}  // namespace platform
