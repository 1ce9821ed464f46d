#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/mutex.h"
#include "platform/scanner_api.h"

namespace platform {

// The handheld's barcode scanner as a simulator, for headless runs, demos and tests. It behaves like the
// device in what the program can see: a pending label read completes when the scanner is armed, its
// trigger pulled and a label is in front of it (PresentLabel), in whichever order those come; the label
// is written into the read's buffer and the completion is posted to the read's window.
//
// Named failure modes: absent (the scanner does not open), a trigger that fails, and reads that time
// out or fail (the next pull completes the read with the time-out or the failed status instead of a
// label). User-interface thread, like the device; the posted window must outlive the pending read.
class SimulatedScanner final : public ScannerApi {
  public:
    enum class ReadOutcome { Label, TimeOut, Failure };

    // A label in front of the scanner until it is read or the scanner is flushed.
    void PresentLabel(std::string label);
    // The label taken away unread; true when there was one.
    bool ClearLabel();
    void SetAbsent(bool absent);
    void SetTriggerFails(bool fails);
    // How the next read that the trigger starts completes (then back to Label).
    void SetNextReadOutcome(ReadOutcome outcome);
    void SetBufferUnavailable(bool unavailable);

    bool IsOpen() const;
    bool IsArmed() const;
    bool TriggerPulled() const;
    int ReadsRequested() const;

    int Open(std::string_view device, ScannerHandle* handle) override;
    int Enable(ScannerHandle handle) override;
    int Disable(ScannerHandle handle) override;
    std::unique_ptr<ScanBuffer> AllocateBuffer(bool text, std::uint32_t size) override;
    int DeallocateBuffer(std::unique_ptr<ScanBuffer> buffer) override;
    int RegisterScanMessage(ScannerHandle handle, UiEventPoster* window, UiEventKind message) override;
    int DeregisterScanMessage(ScannerHandle handle) override;
    int ReadLabelMsg(ScannerHandle handle, ScanBuffer* buffer, UiEventPoster* window, UiEventKind message,
                     std::uint32_t timeoutMs, std::uint32_t* requestId) override;
    int SetSoftTrigger(ScannerHandle handle, int* pulled) override;
    int Flush(ScannerHandle handle) override;
    int Close(ScannerHandle handle) override;

  private:
    struct PendingRead {
        ScanBuffer* buffer;
        UiEventPoster* window;
        UiEventKind message;
        std::uint32_t requestId;
    };

    bool IsHandle(ScannerHandle handle) const REQUIRES(mutex_) { return open_ && handle == kHandle; }
    // Completes the pending read when the scanner is armed, pulled and has something to report.
    void TryComplete();

    static constexpr ScannerHandle kHandle = 0x53434E31;  // "SCN1"

    mutable platform::Mutex mutex_;
    bool absent_ GUARDED_BY(mutex_) = false;
    bool triggerFails_ GUARDED_BY(mutex_) = false;
    bool bufferUnavailable_ GUARDED_BY(mutex_) = false;
    ReadOutcome nextOutcome_ GUARDED_BY(mutex_) = ReadOutcome::Label;
    bool open_ GUARDED_BY(mutex_) = false;
    bool armed_ GUARDED_BY(mutex_) = false;
    bool pulled_ GUARDED_BY(mutex_) = false;
    bool registered_ GUARDED_BY(mutex_) = false;
    std::optional<std::string> label_ GUARDED_BY(mutex_);
    std::optional<PendingRead> pending_ GUARDED_BY(mutex_);
    std::uint32_t nextRequestId_ GUARDED_BY(mutex_) = 1;
    int readsRequested_ GUARDED_BY(mutex_) = 0;
};

}  // namespace platform
