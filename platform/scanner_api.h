#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui_events.h"

namespace platform {

using ScannerHandle = std::uint32_t;  // 0: none

// Read statuses the program tells apart; 0 is a label read.
inline constexpr std::uint32_t kScanStatusTimeout = 0xA000001E;
inline constexpr std::uint32_t kScanStatusPending = 0xA0000020;
inline constexpr std::uint32_t kScanStatusCancelled = 0xA000001D;
inline constexpr std::uint32_t kScanStatusFailed = 0xA000000B;

// The header at the start of a scan buffer, as the driver fills it. A driver of the oldest kind fills only
// the data length and puts the label at kScanLegacyDataOffset; it reports a structure size below 16.
struct ScanBufferHeader {
    std::uint32_t structSize;  // bytes of this header the driver filled
    std::uint32_t status;      // read status, present when structSize is above 27
    std::uint32_t dataLength;  // bytes of label data
    std::uint32_t dataOffset;  // where the label data starts, from the start of the buffer
    std::uint32_t labelType;
    std::uint32_t requestId;
    std::uint32_t timeStamp;
    std::uint32_t reserved;
};
static_assert(sizeof(ScanBufferHeader) == 32);

inline constexpr std::uint32_t kScanLegacyDataOffset = 148;

// A scan buffer of `bytes.size()` bytes: the header, which the driver fills, stands for its first bytes, and
// offsets count from its start, so the label data lies in `bytes` from dataOffset on.
struct ScanBuffer {
    explicit ScanBuffer(std::size_t size) : bytes(size) {}

    ScanBufferHeader header{};
    std::vector<std::uint8_t> bytes;
};

// The handheld's barcode scanner as the program uses it. Every call returns 0 on success. A label read
// is asked for with ReadLabelMsg; when it completes (a label, or a status such as a time-out), the driver
// fills the buffer and posts `message` to `window`. All calls are made on the user-interface thread.
class ScannerApi {
  public:
    virtual ~ScannerApi() = default;

    virtual int Open(std::string_view device, ScannerHandle* handle) = 0;
    // Arms and disarms the scanner: only an armed scanner reads when its trigger is pulled.
    virtual int Enable(ScannerHandle handle) = 0;
    virtual int Disable(ScannerHandle handle) = 0;
    // Null when no buffer can be had.
    virtual std::unique_ptr<ScanBuffer> AllocateBuffer(bool text, std::uint32_t size) = 0;
    virtual int DeallocateBuffer(std::unique_ptr<ScanBuffer> buffer) = 0;
    virtual int RegisterScanMessage(ScannerHandle handle, UiEventPoster* window, UiEventKind message) = 0;
    virtual int DeregisterScanMessage(ScannerHandle handle) = 0;
    // One pending label read into `buffer` (which must stay allocated until the read completes or is
    // flushed), completing within `timeoutMs` of the trigger pull.
    virtual int ReadLabelMsg(ScannerHandle handle, ScanBuffer* buffer, UiEventPoster* window, UiEventKind message,
                             std::uint32_t timeoutMs, std::uint32_t* requestId) = 0;
    // *pulled: 1 pulls the soft trigger, 0 releases it.
    virtual int SetSoftTrigger(ScannerHandle handle, int* pulled) = 0;
    // Drops the pending reads.
    virtual int Flush(ScannerHandle handle) = 0;
    virtual int Close(ScannerHandle handle) = 0;
};

}  // namespace platform
