#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace inventory {

class TrackStart;
class TrackSending;

struct SendDialogOutcome {
    bool sent = false;   // closed with Send (the track's files were requested)
    int sendTrack = -1;  // the track last chosen in the list, -1 when none
};

// One after-read prompt: the vehicle and the field asked for, and the values offered, in their order.
struct FieldPrompt {
    std::string vehicleId;  // at most 10 characters
    std::string fieldName;
    std::vector<std::string> values;  // 1 to 8
    bool required = false;            // no Cancel: asked again when closed without a value
};

// The inventory's dialogs, which the user interface draws: the inventory decides what they offer and what
// their answers do, a form only shows them and hands the entries back. The front end builds the forms on its
// shell and gives them to the program (DeviceEnvironment). User-interface thread only.
class InventoryForms {
  public:
    virtual ~InventoryForms() = default;

    // "Start Track Inventory": the entries go to `start`, which starts the track inventories they name.
    virtual void StartTrack(TrackStart& start) = 0;
    // "Send Track Inventory", opened on `sendTrack` (-1, or a track not in use: the first listed track).
    virtual SendDialogOutcome SendTrack(TrackSending& sending, int sendTrack) = 0;
    // One after-read prompt: the index of the value chosen, nothing when the clerk chose none.
    virtual std::optional<std::size_t> AskFieldValue(const FieldPrompt& prompt) = 0;
};

}  // namespace inventory
