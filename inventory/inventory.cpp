#include "inventory/inventory.h"

#include <cstdio>

namespace inventory {

// The intake's handler port. The site editions are not part of this program yet: their reads are logged
// and handled as in the generic edition.
class Inventory::HandlerPort final : public tags::TagHandlers {
  public:
    HandlerPort(Inventory& inventory, const core::Settings& settings) : inventory_(inventory), settings_(settings) {}

    void NewCarTagRead() override { inventory_.NewCarTagRead(); }
    void NewNotCarTagRead() override { inventory_.NewNotCarTagRead(); }
    void NewTTCTagRead() override { inventory_.NewTTCTagRead(); }
    void SiteVehicleTagRead(int customerCode, const core::DecodedTagRecord& tag, const tags::RawTagRead&) override {
        Generic(customerCode, tag, "vehicle");
    }
    void SiteOtherTagRead(int customerCode, const core::DecodedTagRecord& tag, const tags::RawTagRead&) override {
        Generic(customerCode, tag, "other");
    }

  private:
    void Generic(int customerCode, const core::DecodedTagRecord& tag, const char* kind) {
        char line[96];
        std::snprintf(line, sizeof line, "Site edition %d: %s tag handled by the generic handlers", customerCode, kind);
        inventory_.diagnostics_.WriteMaintLog(line);
        if (tag.kind == core::kKindTrackTag || tag.kind == core::kKindSpotTag) {
            inventory_.NewNotCarTagRead();
        } else if (tags::IsVehicleTag(tag, settings_.GetOptionsRecord().CustomerCode)) {
            inventory_.NewCarTagRead();
        } else {
            inventory_.NewNotCarTagRead();
        }
    }

    Inventory& inventory_;
    const core::Settings& settings_;
};

Inventory::Inventory(core::Store& store, const tags::TagFormatTable& formats, core::Diagnostics& diagnostics,
                     platform::Clock& clock, platform::Shell& shell, platform::Sound& sound, CompassPort& compass)
    : diagnostics_(diagnostics),
      relay_(recorded_),
      state_(store.GetSettings()),
      context_{diagnostics,
               store.GetSettings(),
               store.GetTracks(),
               store.GetVehicles(),
               store.GetStoreFiles(),
               formats,
               clock,
               shell,
               sound,
               compass,
               relay_,
               state_},
      prompts_(context_),
      sendDialog_(context_),
      trackTags_(context_, sendDialog_),
      spotTags_(context_),
      vehicleTags_(context_, trackTags_, spotTags_, prompts_),
      startTrack_(context_),
      transponder_(diagnostics, store.GetVehicles(), shell, sound),
      handlers_(std::make_unique<HandlerPort>(*this, store.GetSettings())) {}

Inventory::~Inventory() = default;

tags::TagHandlers& Inventory::Handlers() { return *handlers_; }

void Inventory::AttachIntake(tags::Intake& intake) { intake_ = &intake; }

void Inventory::SetTransmission(TrackTransmission* transmission) { relay_.SetTarget(transmission); }

bool Inventory::CurrentRead(const char* handler) {
    if (intake_ != nullptr) return true;
    diagnostics_.DataTrap(std::string("No tag intake attached - ") + handler, 0, 0);
    return false;
}

TagRead Inventory::ReadOfIntake() const {
    return TagRead{intake_->CurrentRawRead(), intake_->CurrentTag(), intake_->TagReadTime(), intake_->CurrentResult()};
}

void Inventory::NewCarTagRead() {
    if (CurrentRead("NewCarTagRead")) vehicleTags_.NewCarTagRead(ReadOfIntake());
}

void Inventory::NewNotCarTagRead() {
    if (CurrentRead("NewNotCarTagRead")) vehicleTags_.NewNotCarTagRead(ReadOfIntake());
}

void Inventory::NewTTCTagRead() {
    if (CurrentRead("NewTTCTagRead"))
        transponder_.NewTTCTagRead(intake_->MutableCurrentTag(), intake_->CurrentRawRead());
}

}  // namespace inventory
