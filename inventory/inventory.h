#pragma once

#include <functional>
#include <memory>

#include "core/logs/diagnostics.h"
#include "core/store/store.h"
#include "inventory/active_tracks.h"
#include "inventory/after_read_prompts.h"
#include "inventory/compass_port.h"
#include "inventory/inventory_context.h"
#include "inventory/inventory_forms.h"
#include "inventory/spot_tags.h"
#include "inventory/track_sending.h"
#include "inventory/track_start.h"
#include "inventory/track_tags.h"
#include "inventory/transmission_port.h"
#include "inventory/vehicle_reader_tags.h"
#include "inventory/vehicle_tags.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "tags/intake_ports.h"
#include "tags/tag_format.h"
#include "tags/transponder_tags.h"

namespace inventory {

// The inventory logic of the program: the running track inventories, the tag handlers the intake
// dispatches to, the menu and screen commands of the track inventories and the dialogs they open.
//
// Built by the program's wiring (program::Device) on the user-interface thread, which hands Handlers() to the
// tag intake and calls ApplyStartValues after the store's start-up load. Every reference must outlive the
// object.
class Inventory {
  public:
    Inventory(core::Store& store, const tags::TagFormatTable& formats, core::Diagnostics& diagnostics,
              platform::Clock& clock, platform::Shell& shell, platform::Sound& sound, CompassPort& compass,
              TrackTransmission& transmission, InventoryForms& forms);
    ~Inventory();

    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // ---- wiring ----

    // The intake's handler port: each read goes to the handlers below.
    tags::TagHandlers& Handlers();
    // Where the vehicle-mounted reader's decoded reports go.
    VehicleReaderTagHandlers& VehicleReaderHandlers() { return vehicleReaderTags_; }
    // The "All" choice of the send dialog (customer code 17).
    void SetOfferSendAll(std::function<void()> offer) { sending_.SetOfferSendAll(std::move(offer)); }

    // ---- state ----

    ActiveTracks GetActiveTracks() const { return state_.GetActiveTracks(); }
    void SetActiveTracks(const ActiveTracks& tracks) { state_.SetActiveTracks(tracks); }
    PendingSpot GetPendingSpot() const { return state_.GetPendingSpot(); }
    void SetPendingSpot(const PendingSpot& spot) { state_.SetPendingSpot(spot); }
    // The start values, from the setup as now loaded.
    void ApplyStartValues() { state_.ApplyStartValues(); }
    const FieldPromptSettings& PromptSettings() const { return prompts_.Settings(); }

    // ---- commands ----

    void StartTrack() { trackStart_.OpenDialog(); }
    void EndTrackInventory(int slot) { trackTags_.EndTrackInventory(slot); }
    void MoveToOtherActiveTrack() { vehicleTags_.MoveToOtherActiveTrack(); }
    void AssignNextSpot() { vehicleTags_.AssignNextSpot(); }
    SendDialogOutcome SendTrackInventoryDialog(int sendTrack) { return sending_.OpenDialog(sendTrack); }
    void RunAfterReadPrompts() { prompts_.RunAfterReadPrompts(); }

    // ---- the handlers, each with the read it handles ----

    void NewCarTagRead(const tags::TagRead& read) { vehicleTags_.NewCarTagRead(read); }
    void NewNotCarTagRead(const tags::TagRead& read) { vehicleTags_.NewNotCarTagRead(read); }
    // Returns the tag as the transponder display rewrote it.
    core::DecodedTagRecord NewTTCTagRead(const tags::TagRead& read) {
        return transponder_.NewTTCTagRead(read.tag, read.raw);
    }

  private:
    class HandlerPort;

    core::Diagnostics& diagnostics_;
    TrackInventoryState state_;
    InventoryContext context_;
    AfterReadPrompts prompts_;
    TrackSending sending_;
    TrackTags trackTags_;
    SpotTags spotTags_;
    VehicleTags vehicleTags_;
    VehicleReaderTags vehicleReaderTags_;
    TrackStart trackStart_;
    tags::TransponderTags transponder_;
    std::unique_ptr<HandlerPort> handlers_;
};

}  // namespace inventory
