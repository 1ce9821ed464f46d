#pragma once

#include "inventory/inventory_forms.h"
#include "ui/dialogs/field_prompt_dialog.h"
#include "ui/dialogs/send_track_dialog.h"
#include "ui/dialogs/start_track_dialog.h"

namespace ui {

// The inventory's dialogs drawn through the shell. Built by the front end before the program, on the shell it
// gives the program. User-interface thread only.
class ShellInventoryForms final : public inventory::InventoryForms {
  public:
    explicit ShellInventoryForms(platform::Shell& shell) : startTrack_(shell), sendTrack_(shell), fieldPrompt_(shell) {}

    void StartTrack(inventory::TrackStart& start) override { startTrack_.Run(start); }
    inventory::SendDialogOutcome SendTrack(inventory::TrackSending& sending, int sendTrack) override {
        return sendTrack_.Run(sending, sendTrack);
    }
    std::optional<std::size_t> AskFieldValue(const inventory::FieldPrompt& prompt) override {
        return fieldPrompt_.Ask(prompt);
    }

  private:
    StartTrackDialog startTrack_;
    SendTrackDialog sendTrack_;
    FieldPromptDialog fieldPrompt_;
};

}  // namespace ui
