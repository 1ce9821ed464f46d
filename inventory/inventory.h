#pragma once

#include <functional>
#include <memory>

#include "core/logs/diagnostics.h"
#include "core/store/store.h"
#include "inventory/active_tracks.h"
#include "inventory/after_read_prompts.h"
#include "inventory/compass_port.h"
#include "inventory/inventory_context.h"
#include "inventory/recorded_transmission.h"
#include "inventory/send_track_dialog.h"
#include "inventory/spot_tags.h"
#include "inventory/start_track.h"
#include "inventory/track_tags.h"
#include "inventory/transmission_port.h"
#include "inventory/vehicle_tags.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "tags/intake.h"
#include "tags/intake_ports.h"
#include "tags/tag_format.h"
#include "tags/transponder_tags.h"

namespace inventory {

// The inventory logic of the program: the running track inventories, the tag handlers the intake
// dispatches to, the menu and screen commands of the track inventories and the dialogs they open.
//
// Wiring (the program's composition root, user-interface thread):
//   inventory::Inventory inventory(store, formats, diagnostics, clock, shell, sound, compass);
//   tags::Intake intake(queue, formats, decoder, diagnostics, clock, options, waker,
//                       inventory.Handlers(), forwarders);
//   inventory.AttachIntake(intake);
//   inventory.SetTransmission(&reportRequests);  // until then the requests are only recorded
//   ... after store.LoadAtStart(): inventory.ApplyStartValues();
// Every reference must outlive the object. The intake and the transmission port may be attached later;
// a handler called before an intake is attached reports a Data Trap and does nothing.
class Inventory {
  public:
    Inventory(core::Store& store, const tags::TagFormatTable& formats, core::Diagnostics& diagnostics,
              platform::Clock& clock, platform::Shell& shell, platform::Sound& sound, CompassPort& compass);
    ~Inventory();

    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // ---- wiring ----

    tags::TagHandlers& Handlers();
    void AttachIntake(tags::Intake& intake);
    // null: back to the recording stand-in.
    void SetTransmission(TrackTransmission* transmission);
    // The requests made while no transmission port is set.
    RecordedTransmission& RecordedRequests() { return recorded_; }
    // The "All" choice of the send dialog (customer code 17).
    void SetOfferSendAll(std::function<void()> offer) { sendDialog_.SetOfferSendAll(std::move(offer)); }

    // ---- state ----

    ActiveTracks GetActiveTracks() const { return state_.GetActiveTracks(); }
    void SetActiveTracks(const ActiveTracks& tracks) { state_.SetActiveTracks(tracks); }
    PendingSpot GetPendingSpot() const { return state_.GetPendingSpot(); }
    void SetPendingSpot(const PendingSpot& spot) { state_.SetPendingSpot(spot); }
    // The start values, from the setup as now loaded.
    void ApplyStartValues() { state_.ApplyStartValues(); }
    const FieldPromptSettings& PromptSettings() const { return prompts_.Settings(); }

    // ---- commands ----

    void StartTrack() { startTrack_.StartTrack(); }
    void EndTrackInventory(int slot) { trackTags_.EndTrackInventory(slot); }
    void MoveToOtherActiveTrack() { vehicleTags_.MoveToOtherActiveTrack(); }
    void AssignNextSpot() { vehicleTags_.AssignNextSpot(); }
    SendDialogOutcome SendTrackInventoryDialog(int sendTrack) {
        return sendDialog_.SendTrackInventoryDialog(sendTrack);
    }
    void RunAfterReadPrompts() { prompts_.RunAfterReadPrompts(); }

    // ---- the handlers, on the intake's current read ----

    void NewCarTagRead();
    void NewNotCarTagRead();
    void NewTTCTagRead();

  private:
    class HandlerPort;
    class TransmissionRelay final : public TrackTransmission {
      public:
        explicit TransmissionRelay(TrackTransmission& fallback) : fallback_(fallback) {}
        void SetTarget(TrackTransmission* target) { target_ = target; }
        void SendTrackInventory(int trackIndex, bool hasOwnerWindow, bool allowDelete) override {
            (target_ ? *target_ : fallback_).SendTrackInventory(trackIndex, hasOwnerWindow, allowDelete);
        }

      private:
        TrackTransmission& fallback_;
        TrackTransmission* target_ = nullptr;
    };

    // The intake's current read; false (with a Data Trap) when no intake is attached.
    bool CurrentRead(const char* handler);
    TagRead ReadOfIntake() const;

    core::Diagnostics& diagnostics_;
    RecordedTransmission recorded_;
    TransmissionRelay relay_;
    TrackInventoryState state_;
    InventoryContext context_;
    AfterReadPrompts prompts_;
    SendTrackDialog sendDialog_;
    TrackTags trackTags_;
    SpotTags spotTags_;
    VehicleTags vehicleTags_;
    StartTrackDialog startTrack_;
    tags::TransponderTags transponder_;
    std::unique_ptr<HandlerPort> handlers_;
    tags::Intake* intake_ = nullptr;
};

}  // namespace inventory
