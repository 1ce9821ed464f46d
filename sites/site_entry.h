#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/queues/output_queue.h"
#include "core/records/rail_vehicle_record.h"
#include "sites/entry_state.h"
#include "sites/site_sequence.h"
#include "sites/site_tables.h"

namespace core {
class Diagnostics;
class Store;
}  // namespace core
namespace platform {
class Clock;
class Shell;
class Sound;
}  // namespace platform
namespace reports {
class TransmissionRequests;
}  // namespace reports
namespace tags {
class TagFormatTable;
struct TagRead;
}  // namespace tags

namespace sites {

inline constexpr char kSendCaption[] = "Send";
inline constexpr char kDataEntryCaption[] = "Data Entry";

// The data entry of a site edition (customer codes 12 to 15): one vehicle and one site value (a station, a
// loading bay or fuel crane with its gallons, or a valve) at a time, sent as a small file on the FTP channel
// (stations, bays, cranes) or the host link (valves).
//
// Everything is for the user-interface thread except MessageSent, which the senders call from their worker
// threads: it only records the sent message, and the next State() on the user-interface thread shows it.
// Everything referenced must outlive the object.
class SiteEntry {
  public:
    struct Parts {
        core::Diagnostics& diagnostics;
        platform::Clock& clock;
        platform::Shell& shell;
        platform::Sound& sound;
        core::Store& store;
        const tags::TagFormatTable& formats;
        reports::TransmissionRequests& transmission;  // the report writers' view of the store
        const SiteTables& tables;
    };
    SiteEntry(const Parts& parts, int customerCode);

    SiteEntry(const SiteEntry&) = delete;
    SiteEntry& operator=(const SiteEntry&) = delete;

    int CustomerCode() const { return customerCode_; }
    const SiteTables& Tables() const { return parts_.tables; }

    // The entry as it stands, with a message the senders have sent meanwhile shown as sent.
    EntryStateRecord State();
    // The text of the last tag that named no site value ("" after a Clear).
    const std::string& LastTagText() const { return lastTagText_; }
    // The screen's texts: the chosen vehicle's ID ("None" when there is none), the site value's name ("" when
    // none is chosen) and the gallons as typed.
    std::string VehicleText() const;
    std::string SiteText() const;

    // Before a new entry replaces the current one: while the current one is being built or sent the clerk is
    // asked whether to discard it (No keeps it: false); a sent entry is cleared silently; an empty one is
    // left alone.
    bool MayStartNewEntry();
    // Back to an empty entry (the sequence number stays); with deleteVehicle (the Clear button) the chosen
    // vehicle's record is deleted from the store too.
    void Clear(bool deleteVehicle);

    // The intake's two handlers of the station, loading-bay and valve editions.
    void VehicleTagRead(const tags::TagRead& read);
    void OtherTagRead(const tags::TagRead& read);

    // The loading-bay edition's scanned label that is a bay number (1 to 12): after the unsent-data question,
    // that bay becomes the entry's site value. Other editions and numbers: nothing.
    void ScannedBayNumber(int bay);

    // The manual entries, after MayStartNewEntry. A vehicle typed in by hand becomes the chosen vehicle as
    // a read one does; a site index outside the edition's list (or, for valves, a track not in use) and
    // gallons that are not 1 to 6 digits are refused (false).
    void ChooseManualVehicle(std::string_view initial, std::string_view number, int equipmentGroup);
    bool ChooseSite(int index);
    bool SetGallons(std::string_view digits);

    // The Send button: the checks, each refusal a box; then the file written and queued. The result is the
    // status the entry ends in.
    EntryStatus Send();

    // A sender has delivered a message (the FTP sender for the FTP editions, the host link for valves). Any
    // thread.
    void MessageSent(const core::MessageTicket& ticket);

  private:
    // The first check of Send that fails, with its box; true when all pass (the site's track in siteTrack).
    bool SendChecks(int& siteTrack);
    void Refuse(const char* text, const char* caption = kSendCaption);
    // Puts the chosen vehicle at the end of the site's track unless it stands there already.
    void MoveVehicleToTrack(int track);
    // Writes the edition's file; its name, or "" after a failure (logged).
    std::string WriteFile(int track);
    // Queues the file; its ticket, or none when the queue is full.
    std::optional<core::MessageTicket> QueueFile(std::string_view fileName, int track);
    // Whether a sender has told of the message with this ticket serial.
    bool Delivered(std::uint64_t serial) const;
    // The record takes the place of every stored record of the same vehicle and of the previously chosen
    // vehicle when that one stands on no track; it becomes the chosen vehicle.
    void ChooseNewVehicle(const core::RailVehicleRecord& record);
    // The tag text's site value: the station's 8 characters or the valve's 4 after the first three.
    int SiteOfTag(const tags::TagRead& read, std::string& text) const;

    Parts parts_;
    const int customerCode_;
    SiteSequence sequence_;
    EntryStateRecord state_ = EmptyEntryState();
    std::string lastTagText_;
    // The ticket serial of the queued entry the screen waits for (0: none).
    std::atomic<std::uint64_t> awaitedSerial_{0};
    // The serials of the last messages the senders delivered, newest at sentNext_ - 1. A worker can deliver
    // the entry before Send has stored what it waits for, so every delivery is remembered, not only the
    // awaited one.
    static constexpr std::size_t kRememberedDeliveries = 8;
    std::array<std::atomic<std::uint64_t>, kRememberedDeliveries> sentSerials_{};
    std::atomic<std::size_t> sentNext_{0};
};

}  // namespace sites
