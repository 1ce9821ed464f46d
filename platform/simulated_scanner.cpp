#include "platform/simulated_scanner.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr int kOk = 0;
constexpr int kNotOpen = 1;
constexpr int kNoDevice = 2;
constexpr int kTriggerFault = 3;
constexpr int kBusy = 4;

}  // namespace

void SimulatedScanner::PresentLabel(std::string label) {
    {
        platform::MutexLock lock(mutex_);
        label_ = std::move(label);
    }
    TryComplete();
}

bool SimulatedScanner::ClearLabel() {
    platform::MutexLock lock(mutex_);
    const bool had = label_.has_value();
    label_.reset();
    return had;
}

void SimulatedScanner::SetAbsent(bool absent) {
    platform::MutexLock lock(mutex_);
    absent_ = absent;
}

void SimulatedScanner::SetTriggerFails(bool fails) {
    platform::MutexLock lock(mutex_);
    triggerFails_ = fails;
}

void SimulatedScanner::SetNextReadOutcome(ReadOutcome outcome) {
    platform::MutexLock lock(mutex_);
    nextOutcome_ = outcome;
}

void SimulatedScanner::SetBufferUnavailable(bool unavailable) {
    platform::MutexLock lock(mutex_);
    bufferUnavailable_ = unavailable;
}

bool SimulatedScanner::IsOpen() const {
    platform::MutexLock lock(mutex_);
    return open_;
}

bool SimulatedScanner::IsArmed() const {
    platform::MutexLock lock(mutex_);
    return armed_;
}

bool SimulatedScanner::TriggerPulled() const {
    platform::MutexLock lock(mutex_);
    return pulled_;
}

int SimulatedScanner::ReadsRequested() const {
    platform::MutexLock lock(mutex_);
    return readsRequested_;
}

int SimulatedScanner::Open(std::string_view device, ScannerHandle* handle) {
    platform::MutexLock lock(mutex_);
    if (absent_ || device != "SCN1:") return kNoDevice;
    open_ = true;
    if (handle != nullptr) *handle = kHandle;
    return kOk;
}

int SimulatedScanner::Enable(ScannerHandle handle) {
    {
        platform::MutexLock lock(mutex_);
        if (!IsHandle(handle)) return kNotOpen;
        armed_ = true;
    }
    TryComplete();
    return kOk;
}

int SimulatedScanner::Disable(ScannerHandle handle) {
    platform::MutexLock lock(mutex_);
    if (!IsHandle(handle)) return kNotOpen;
    armed_ = false;
    return kOk;
}

std::unique_ptr<ScanBuffer> SimulatedScanner::AllocateBuffer(bool, std::uint32_t size) {
    platform::MutexLock lock(mutex_);
    if (bufferUnavailable_ || size < sizeof(ScanBufferHeader)) return nullptr;
    return std::make_unique<ScanBuffer>(size);
}

int SimulatedScanner::DeallocateBuffer(std::unique_ptr<ScanBuffer> buffer) {
    platform::MutexLock lock(mutex_);
    // A read still pending on the buffer can no longer complete into it.
    if (pending_ && pending_->buffer == buffer.get()) pending_.reset();
    return kOk;
}

int SimulatedScanner::RegisterScanMessage(ScannerHandle handle, UiEventPoster*, UiEventKind) {
    platform::MutexLock lock(mutex_);
    if (!IsHandle(handle)) return kNotOpen;
    registered_ = true;
    return kOk;
}

int SimulatedScanner::DeregisterScanMessage(ScannerHandle handle) {
    platform::MutexLock lock(mutex_);
    if (!IsHandle(handle) || !registered_) return kNotOpen;
    registered_ = false;
    return kOk;
}

int SimulatedScanner::ReadLabelMsg(ScannerHandle handle, ScanBuffer* buffer, UiEventPoster* window, UiEventKind message,
                                   std::uint32_t, std::uint32_t* requestId) {
    {
        platform::MutexLock lock(mutex_);
        if (!IsHandle(handle) || buffer == nullptr || window == nullptr) return kNotOpen;
        if (pending_) return kBusy;
        ++readsRequested_;
        pending_ = PendingRead{buffer, window, message, nextRequestId_++};
        if (requestId != nullptr) *requestId = pending_->requestId;
    }
    TryComplete();
    return kOk;
}

int SimulatedScanner::SetSoftTrigger(ScannerHandle handle, int* pulled) {
    {
        platform::MutexLock lock(mutex_);
        if (!IsHandle(handle) || pulled == nullptr) return kNotOpen;
        if (triggerFails_) return kTriggerFault;
        pulled_ = *pulled != 0;
    }
    TryComplete();
    return kOk;
}

int SimulatedScanner::Flush(ScannerHandle handle) {
    platform::MutexLock lock(mutex_);
    if (!IsHandle(handle)) return kNotOpen;
    pending_.reset();
    label_.reset();
    return kOk;
}

int SimulatedScanner::Close(ScannerHandle handle) {
    platform::MutexLock lock(mutex_);
    if (!IsHandle(handle)) return kNotOpen;
    open_ = false;
    armed_ = false;
    pulled_ = false;
    registered_ = false;
    pending_.reset();
    return kOk;
}

void SimulatedScanner::TryComplete() {
    PendingRead read{};
    {
        platform::MutexLock lock(mutex_);
        if (!open_ || !armed_ || !pulled_ || !pending_) return;
        const ReadOutcome outcome = nextOutcome_;
        if (outcome == ReadOutcome::Label && !label_) return;  // the beam is on, nothing in front of it yet
        nextOutcome_ = ReadOutcome::Label;
        read = *pending_;
        pending_.reset();
        ScanBufferHeader& header = read.buffer->header;
        header = ScanBufferHeader{};
        header.structSize = sizeof(ScanBufferHeader);
        header.dataOffset = sizeof(ScanBufferHeader);
        header.requestId = read.requestId;
        if (outcome == ReadOutcome::Label) {
            const std::size_t room = read.buffer->bytes.size() - header.dataOffset;
            const std::size_t n = std::min(label_->size(), room);
            std::memcpy(read.buffer->bytes.data() + header.dataOffset, label_->data(), n);
            header.dataLength = static_cast<std::uint32_t>(n);
            label_.reset();
        } else {
            header.status = outcome == ReadOutcome::TimeOut ? kScanStatusTimeout : kScanStatusFailed;
        }
    }
    // A device posts its completion and forgets it: a window that takes no more events (one that is closing)
    // misses this read; nothing is retried.
    (void)read.window->PostUiEvent({read.message, static_cast<std::int32_t>(read.requestId), 0});
}

}  // namespace platform
