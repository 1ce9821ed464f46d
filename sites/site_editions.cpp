#include "sites/site_editions.h"

#include "sites/site_edition_codes.h"

namespace sites {

// The intake's port. The station, loading-bay and valve editions take every read they are handed; the
// fuel-crane edition has no tag handlers of its own, so the intake never hands it one.
class SiteEditions::HandlerPort final : public tags::TagHandlers {
  public:
    HandlerPort(SiteEntry& entry, tags::TagHandlers& inventory) : entry_(entry), inventory_(inventory) {}

    void NewCarTagRead(const tags::TagRead& read) override { inventory_.NewCarTagRead(read); }
    void NewNotCarTagRead(const tags::TagRead& read) override { inventory_.NewNotCarTagRead(read); }
    core::DecodedTagRecord NewTTCTagRead(const tags::TagRead& read) override { return inventory_.NewTTCTagRead(read); }
    void SiteVehicleTagRead(int customerCode, const tags::TagRead& read) override {
        if (customerCode == entry_.CustomerCode()) {
            entry_.VehicleTagRead(read);
        } else {
            inventory_.SiteVehicleTagRead(customerCode, read);
        }
    }
    void SiteOtherTagRead(int customerCode, const tags::TagRead& read) override {
        if (customerCode == entry_.CustomerCode()) {
            entry_.OtherTagRead(read);
        } else {
            inventory_.SiteOtherTagRead(customerCode, read);
        }
    }

  private:
    SiteEntry& entry_;
    tags::TagHandlers& inventory_;
};

SiteEditions::SiteEditions(const Parts& parts, int customerCode, tags::TagHandlers& inventoryHandlers)
    : active_(IsSiteEntryEdition(customerCode)), tables_(parts.diagnostics) {
    entry_ = std::make_unique<SiteEntry>(SiteEntry::Parts{parts.diagnostics, parts.clock, parts.shell, parts.sound,
                                                          parts.store, parts.formats, parts.transmission, tables_},
                                         customerCode);
    handlers_ = std::make_unique<HandlerPort>(*entry_, inventoryHandlers);
}

SiteEditions::~SiteEditions() = default;

tags::TagHandlers& SiteEditions::Handlers() { return *handlers_; }

void SiteEditions::FtpMessageSent(const core::MessageTicket& ticket) {
    // The fuel-crane edition shares the bay edition's entry and its files go the same way, so its entry
    // shows "Message Sent Ok" the same way.
    const int code = entry_->CustomerCode();
    if (code == kStationEdition || code == kLoadingBayEdition || code == kFuelCraneEdition) entry_->MessageSent(ticket);
}

void SiteEditions::HostMessageSent(const core::MessageTicket& ticket) {
    if (entry_->CustomerCode() == kValveEdition) entry_->MessageSent(ticket);
}

}  // namespace sites
