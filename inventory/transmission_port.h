#pragma once

namespace inventory {

// The transmission of a finished track inventory: writes the report files chosen for the track and queues
// them for sending. The report layer implements it; the program's wiring plugs it in. Called on the
// user-interface thread only, from the end of a track inventory and from the "Send Track Inventory"
// dialog's Send button.
class TrackTransmission {
  public:
    virtual ~TrackTransmission() = default;

    // trackIndex: the working track table's index (0-99). hasOwnerWindow: a window (the main window or the
    // dialog that asked) owns the request's message boxes; false for the automatic send at the end of a
    // track inventory read by tag, which shows no confirmations. allowDelete: the track's
    // delete-after-sending setting may empty the track once its files are queued.
    virtual void SendTrackInventory(int trackIndex, bool hasOwnerWindow, bool allowDelete) = 0;
};

}  // namespace inventory
