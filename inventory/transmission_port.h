#pragma once

namespace inventory {

// Who a send's message boxes belong to: a window (the main window or the dialog that asked) or none (the
// automatic send at the end of a track inventory read by tag, which shows no boxes).
enum class SendOwner { None, Window };

// Whether a track send may delete the track's vehicles afterwards (when the track's delete-after-sending flag
// is on and every request was queued).
enum class AfterSending { KeepVehicles, MayDeleteVehicles };

// The transmission of a finished track inventory: writes the report files chosen for the track and queues
// them for sending. The report layer implements it; the program's wiring plugs it in. Called on the
// user-interface thread only, from the end of a track inventory and from the "Send Track Inventory"
// dialog's Send button.
class TrackTransmission {
  public:
    virtual ~TrackTransmission() = default;

    // trackIndex: the working track table's index (0-99). A report that cannot be written is logged and
    // told by the send itself; nothing is queued then and the track keeps its vehicles.
    virtual void SendTrackInventory(int trackIndex, SendOwner owner, AfterSending afterSending) = 0;
};

}  // namespace inventory
