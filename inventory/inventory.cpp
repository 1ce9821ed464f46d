#include "inventory/inventory.h"

#include <cstdio>

#include "tags/intake.h"

namespace inventory {

// The intake's handler port. The program puts the site editions' port in front of this one; a site edition's
// read that reaches it all the same is logged and handled as in the generic edition.
class Inventory::HandlerPort final : public tags::TagHandlers {
  public:
    HandlerPort(Inventory& inventory, const core::Settings& settings) : inventory_(inventory), settings_(settings) {}

    void NewCarTagRead(const tags::TagRead& read) override { inventory_.NewCarTagRead(read); }
    void NewNotCarTagRead(const tags::TagRead& read) override { inventory_.NewNotCarTagRead(read); }
    core::DecodedTagRecord NewTTCTagRead(const tags::TagRead& read) override { return inventory_.NewTTCTagRead(read); }
    void SiteVehicleTagRead(int customerCode, const tags::TagRead& read) override {
        Generic(customerCode, read, "vehicle");
    }
    void SiteOtherTagRead(int customerCode, const tags::TagRead& read) override {
        Generic(customerCode, read, "other");
    }

  private:
    // The customer code and the kind passed in serve the log line only. The tag decides the route,
    // so a read that came in as "other" still reaches NewCarTagRead if it tests as a vehicle tag.
    void Generic(int customerCode, const tags::TagRead& read, const char* kind) {
        char line[96];
        std::snprintf(line, sizeof line, "Site edition %d: %s tag handled by the generic handlers", customerCode, kind);
        inventory_.diagnostics_.WriteMaintLog(line);
        // Track and spot tags are taken out by kind first, so the vehicle test, which depends on
        // the customer code in the options, has no say over them.
        if (read.tag.kind == core::kKindTrackTag || read.tag.kind == core::kKindSpotTag) {
            inventory_.NewNotCarTagRead(read);
        } else if (tags::IsVehicleTag(read.tag, settings_.GetOptionsRecord().CustomerCode)) {
            inventory_.NewCarTagRead(read);
        } else {
            inventory_.NewNotCarTagRead(read);
        }
    }

    Inventory& inventory_;
    const core::Settings& settings_;
};

Inventory::Inventory(core::Store& store, const tags::TagFormatTable& formats, core::Diagnostics& diagnostics,
                     platform::Clock& clock, platform::Shell& shell, platform::Sound& sound, CompassPort& compass,
                     TrackTransmission& transmission, InventoryForms& forms)
    : diagnostics_(diagnostics),
      state_(store.GetSettings()),
      context_{diagnostics,
               store.GetSettings(),
               store.GetTracks(),
               store.GetVehicles(),
               store.GetSerialNumbers(),
               store.GetStoreFiles(),
               formats,
               clock,
               shell,
               sound,
               compass,
               transmission,
               state_,
               forms},
      prompts_(context_),
      sending_(context_),
      trackTags_(context_, sending_),
      spotTags_(context_),
      vehicleTags_(context_, trackTags_, spotTags_, prompts_),
      vehicleReaderTags_(context_, trackTags_, spotTags_, prompts_),
      trackStart_(context_),
      transponder_(diagnostics, store.GetVehicles(), shell, sound),
      handlers_(std::make_unique<HandlerPort>(*this, store.GetSettings())) {}

Inventory::~Inventory() = default;

tags::TagHandlers& Inventory::Handlers() { return *handlers_; }

}  // namespace inventory
