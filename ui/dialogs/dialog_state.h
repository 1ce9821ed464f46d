#pragma once

#include <array>

namespace ui {

inline constexpr int kMoveListSize = 200;

// What the inventory and vehicle dialogs hand each other: indexes into the store's tables, -1 for none. Kept in
// memory only, for the whole run; the dialogs read the store again whenever they use an index, so an index
// that went stale while a dialog was open only makes the store report an index fault.
struct DialogState {
    int viewedTrack = -1;      // the track of "Track View" and "Move Rail Vehicles From"
    int moveDestination = -1;  // the destination track of a move
    // The vehicles of a move, in order; the rest -1.
    std::array<int, kMoveListSize> moveList = FreeMoveList();
    int selectedVehicle = -1;  // chosen in a list, or the vehicle "Add Railcar" just stored
    int editedVehicle = -1;    // the vehicle of the field dialogs; -1: the displayed vehicle
    int sendTrack = -1;        // the track "Send Track Inventory" opens on; -1: the first listed
    int historyVehicle = -1;   // the vehicle of "Rail Vehicle History"

    static std::array<int, kMoveListSize> FreeMoveList() {
        std::array<int, kMoveListSize> list{};
        list.fill(-1);
        return list;
    }
};

}  // namespace ui
