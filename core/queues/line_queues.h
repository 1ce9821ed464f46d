#pragma once

#include <optional>

#include "core/logs/diagnostics.h"
#include "core/queues/receive_queue.h"

namespace core {

// Lines received from the Bluetooth-paired device (its acknowledgements), each with its time. Filled by
// the Bluetooth reader thread, emptied by the Bluetooth tag sender.
class BluetoothReceiveQueue {
  public:
    explicit BluetoothReceiveQueue(Diagnostics& diagnostics)
        : queue_(diagnostics, {"Message index error - GetMessageQueBTComm", "Message index error - RemoveMessageBTComm",
                               "Removing unused record - RemoveMessageBTComm"}) {}

    [[nodiscard]] std::optional<int> AddMessageBTComm(const ReceiveQueueEntry& entry) { return queue_.Add(entry); }
    [[nodiscard]] int FindNextMessageBTComm() const { return queue_.FindNext(); }
    ReceiveQueueEntry GetMessageQueBTComm(int index) const { return queue_.Get(index); }
    void RemoveMessageBTComm(int index) { queue_.Remove(index); }
    [[nodiscard]] int CountMessagesBTComm() const { return queue_.Count(); }

  private:
    ReceiveQueue<ReceiveQueueEntry> queue_;
};

// Report lines from the vehicle-mounted reader. Filled by the vehicle reader thread, emptied by the
// command/reply machine on the timer.
class VehicleReaderLineQueue {
  public:
    explicit VehicleReaderLineQueue(Diagnostics& diagnostics)
        : queue_(diagnostics, {"Message index error - GetMessageQueBTTessaroComm",
                               "Message index error - RemoveMessageBTTessaroComm",
                               "Removing unused record - RemoveMessageBTTessaroComm"}) {}

    [[nodiscard]] std::optional<int> AddVehicleReaderLine(const ReceiveQueueEntry& entry) { return queue_.Add(entry); }
    [[nodiscard]] int FindNextVehicleReaderLine() const { return queue_.FindNext(); }
    ReceiveQueueEntry GetVehicleReaderLine(int index) const { return queue_.Get(index); }
    void RemoveVehicleReaderLine(int index) { queue_.Remove(index); }
    void ClearVehicleReaderLines() { queue_.Clear(); }
    [[nodiscard]] int CountVehicleReaderLines() const { return queue_.Count(); }

  private:
    ReceiveQueue<ReceiveQueueEntry> queue_;
};

}  // namespace core
