#include "sites/site_entry.h"

#include <cstring>

#include "core/logs/diagnostics.h"
#include "core/saves/store_files.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/tag_text.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "reports/edi_text_report.h"
#include "reports/report_text.h"
#include "reports/transmission_requests.h"
#include "sites/site_edition_codes.h"
#include "sites/site_files.h"
#include "tags/intake_ports.h"
#include "tags/tag_bits.h"
#include "tags/tag_format.h"
#include "tags/vehicle_identity.h"
#include "tags/vehicle_record_identity.h"

namespace sites {

namespace {

constexpr char kNoHostAddress[] = "000.000.000.000";
constexpr int kTransferModeText = 1;
constexpr int kRailcarFieldCount = 7;
constexpr int kLocomotiveFieldCount = 6;

bool FtpSetupUsable(const core::FtpSetupRecord& setup) {
    return setup.enabled == 1 && (!core::TextOf(setup.serverName).empty() || !core::TextOf(setup.ipAddress).empty());
}

std::string TrimmedBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

SiteEntry::SiteEntry(const Parts& parts, int customerCode)
    : parts_(parts), customerCode_(customerCode), sequence_(parts.store.GetSettings()) {}

bool SiteEntry::Delivered(std::uint64_t serial) const {
    for (const std::atomic<std::uint64_t>& sent : sentSerials_) {
        if (sent.load() == serial) return true;
    }
    return false;
}

EntryStateRecord SiteEntry::State() {
    const std::uint64_t awaited = awaitedSerial_.load();
    if (state_.status == kSendingMessage && awaited != 0 && Delivered(awaited)) {
        state_.status = kMessageSent;
        awaitedSerial_.store(0);
    }
    EntryStateRecord copy = state_;
    copy.sequenceNumber = sequence_.Current();
    return copy;
}

void SiteEntry::MessageSent(const core::MessageTicket& ticket) {
    if (ticket.serial == 0) return;
    sentSerials_[sentNext_.fetch_add(1) % kRememberedDeliveries].store(ticket.serial);
    if (ticket.serial == awaitedSerial_.load()) parts_.shell.Repaint();
}

std::string SiteEntry::VehicleText() const {
    if (state_.vehicleIndex < 0) return "None";
    const core::RailVehicleRecord record = parts_.store.GetVehicles().GetRailCarData(state_.vehicleIndex);
    if (record.inUse != 1) return "None";
    return tags::GetCarID(parts_.formats, parts_.diagnostics, record);
}

std::string SiteEntry::SiteText() const {
    if (state_.siteIndex < 0) return "";
    if (customerCode_ == kValveEdition) {
        if (state_.siteIndex >= core::kTrackCount) return "";
        return std::string(core::TextOf(parts_.store.GetTracks().GetTrackData(state_.siteIndex).name));
    }
    return std::string(parts_.tables.SiteName(customerCode_, state_.siteIndex));
}

bool SiteEntry::MayStartNewEntry() {
    const EntryStateRecord now = State();
    if (now.status == kBuildingMessage || now.status == kSendingMessage) {
        const platform::BoxResult answer = parts_.shell.MessageBox(
            "The information on the railcar has not been sent.  Do you want to enter new railcar information?",
            kDataEntryCaption, platform::BoxButtons::YesNo, platform::BoxIcon::Question);
        if (answer != platform::BoxResult::Yes) return false;
        Clear(false);
    } else if (now.status == kMessageSent) {
        Clear(false);
    }
    return true;
}

void SiteEntry::Clear(bool deleteVehicle) {
    core::FunctionTrace trace(parts_.diagnostics, "ClearSiteEntry");
    const int vehicle = state_.vehicleIndex;
    const int sequence = state_.sequenceNumber;
    state_ = EmptyEntryState();
    state_.sequenceNumber = sequence;
    awaitedSerial_.store(0);
    lastTagText_.clear();
    core::RailVehicles& vehicles = parts_.store.GetVehicles();
    core::RailVehicleRecord shown = vehicles.Displayed().GetDisplayedVehicle();
    shown.inUse = 0;
    vehicles.Displayed().SetDisplayedVehicle(shown, false);
    if (deleteVehicle && vehicle >= 0 && vehicles.GetRailCarData(vehicle).inUse == 1) {
        const core::SaveBatch batch(parts_.store.GetStoreFiles());
        (void)vehicles.DeleteRailCarData(vehicle, true);  // a fault is reported by the table itself
    }
    parts_.shell.Repaint();
}

void SiteEntry::ChooseNewVehicle(const core::RailVehicleRecord& record) {
    core::RailVehicles& vehicles = parts_.store.GetVehicles();
    const core::SaveBatch batch(parts_.store.GetStoreFiles());
    // The previous vehicle goes first, so that the new record can never be the one that is deleted as
    // "previous" after it took over the freed slot.
    const int previous = state_.vehicleIndex;
    if (previous >= 0) {
        const core::RailVehicleRecord old = vehicles.GetRailCarData(previous);
        if (old.inUse == 1 && core::TextOf(old.track).empty()) (void)vehicles.DeleteRailCarData(previous, true);
    }
    const std::string id = tags::GetCarID(parts_.formats, parts_.diagnostics, record);
    if (!id.empty()) {
        tags::CarIdMatcher matcher(parts_.formats);
        const auto table = vehicles.RailCarTable();
        for (int i = 0; i < core::kRailVehicleCount; ++i) {
            const core::RailVehicleRecord& stored = table[static_cast<std::size_t>(i)];
            if (stored.inUse == 1 && matcher.IdIs(stored.tag, id)) (void)vehicles.DeleteRailCarData(i, true);
        }
    }
    core::RailVehicleRecord fresh = record;
    std::memset(fresh.track, 0, sizeof fresh.track);
    const int index = vehicles.AddRailCarData(fresh, false);
    core::RailVehicleRecord stored = vehicles.GetRailCarData(index);
    stored.ownIndex = index;
    vehicles.UpdateRailCarData(index, stored);
    parts_.store.GetStoreFiles().SaveRailCarFile();
    state_.vehicleIndex = index;
    vehicles.Displayed().SetDisplayedVehicle(stored, false);
    parts_.shell.Repaint();
}

void SiteEntry::VehicleTagRead(const tags::TagRead& read) {
    core::FunctionTrace trace(parts_.diagnostics, "SiteVehicleTagRead");
    if (!MayStartNewEntry()) return;
    parts_.sound.PlaySync(platform::kReadSound);
    core::RailVehicleRecord record;
    core::RailVehicles::InitRailCarRecord(record);
    record.inUse = 1;
    record.tag = read.tag;
    record.tag.kind = static_cast<std::uint8_t>(read.result);
    record.recordTime = read.tagReadTime;
    record.manual = 0;
    ChooseNewVehicle(record);
}

int SiteEntry::SiteOfTag(const tags::TagRead& read, std::string& text) const {
    text = inventory::TwentyCharacterText(read.tag);
    const std::size_t width = customerCode_ == kValveEdition ? 4 : 8;
    const std::string value = text.size() > 3 ? TrimmedBlanks(std::string_view(text).substr(3, width)) : "";
    if (value.empty()) return -1;
    if (customerCode_ == kValveEdition) return parts_.store.GetTracks().FindTrackIndex(value);
    return parts_.tables.FindSite(customerCode_, value);
}

void SiteEntry::OtherTagRead(const tags::TagRead& read) {
    core::FunctionTrace trace(parts_.diagnostics, "SiteOtherTagRead");
    std::string text;
    const int site = SiteOfTag(read, text);
    if (site < 0) {
        parts_.sound.PlaySync(platform::kOtherTagSound);
        lastTagText_ = TrimmedBlanks(text);
        parts_.shell.Repaint();
        return;
    }
    if (!MayStartNewEntry()) return;
    parts_.sound.PlaySync(platform::kOtherTagSound);
    (void)ChooseSite(site);
    const char* format = customerCode_ == kStationEdition      ? "Station,\"%s\"\r\n"
                         : customerCode_ == kLoadingBayEdition ? "Rack,\"%s\"\r\n"
                                                               : "Valve,\"%s\"\r\n";
    parts_.diagnostics.WriteTagDataLog(reports::Printf(format, SiteText().c_str()));
}

void SiteEntry::ScannedBayNumber(int bay) {
    if (customerCode_ != kLoadingBayEdition || bay < 1 || bay > kBayCount) return;
    if (!MayStartNewEntry()) return;
    (void)ChooseSite(bay - 1);
}

void SiteEntry::ChooseManualVehicle(std::string_view initial, std::string_view number, int equipmentGroup) {
    core::FunctionTrace trace(parts_.diagnostics, "SiteManualVehicle");
    const bool locomotive = equipmentGroup == tags::kGroupLocomotive;
    core::RailVehicleRecord record;
    core::RailVehicles::InitRailCarRecord(record);
    record.inUse = 1;
    core::SetText(record.tag.fieldText[0], std::string(initial).c_str());
    core::SetText(record.tag.fieldText[1], std::string(number).c_str());
    record.manual = 1;
    record.recordTime = platform::LocalStamp32(parts_.clock);
    record.tag.formatCode = tags::kFormatCodeStandard;
    record.tag.equipmentGroup = static_cast<std::int8_t>(equipmentGroup);
    record.tag.fieldCount = static_cast<std::uint8_t>(locomotive ? kLocomotiveFieldCount : kRailcarFieldCount);
    const int kind = parts_.formats.FindTagFormat(tags::kFormatCodeStandard, equipmentGroup);
    record.tag.kind = static_cast<std::uint8_t>(kind < 0 ? 0 : kind);
    ChooseNewVehicle(record);
}

bool SiteEntry::ChooseSite(int index) {
    if (customerCode_ == kValveEdition) {
        if (index < 0 || index >= core::kTrackCount || parts_.store.GetTracks().GetTrackData(index).inUse != 1) {
            return false;
        }
    } else if (index < 0 || index >= parts_.tables.SiteCount(customerCode_)) {
        return false;
    }
    state_.siteIndex = index;
    parts_.shell.Repaint();
    return true;
}

bool SiteEntry::SetGallons(std::string_view digits) {
    if (!AllDigits(digits) || digits.size() >= sizeof state_.gallons) return false;
    core::SetText(state_.gallons, std::string(digits).c_str());
    parts_.shell.Repaint();
    return true;
}

void SiteEntry::Refuse(const char* text, const char* caption) {
    parts_.shell.MessageBox(text, caption, platform::BoxButtons::Ok, platform::BoxIcon::Error);
}

bool SiteEntry::SendChecks(int& siteTrack) {
    const bool valve = customerCode_ == kValveEdition;
    if (state_.vehicleIndex < 0 || parts_.store.GetVehicles().GetRailCarData(state_.vehicleIndex).inUse != 1) {
        Refuse("You must enter a car number .");
        return false;
    }
    if (state_.siteIndex < 0) {
        Refuse(customerCode_ == kStationEdition ? "You must enter a station."
               : valve                          ? "You must enter a valve number."
                                                : "You must enter a loading bay.");
        return false;
    }
    if (HasGallons(customerCode_) && core::TextOf(state_.gallons).empty()) {
        Refuse("You must enter gallons.");
        return false;
    }
    const std::string site = SiteText();
    siteTrack = site.empty() ? -1 : parts_.store.GetTracks().FindTrackIndex(site);
    if (siteTrack < 0) {
        Refuse(customerCode_ == kStationEdition ? "Unknown station."
               : valve                          ? "Unknown valve number."
                                                : "Unknown loading bay.");
        return false;
    }
    const core::Settings& settings = parts_.store.GetSettings();
    if (valve) {
        const core::HostSetupRecord host = settings.GetHostSetupData();
        const std::string_view address = core::TextOf(host.serverIpAddress);
        if (address.empty() || address == kNoHostAddress || host.serverPort < 0) {
            Refuse(
                "The handheld reader is not setup to send information to the Corvane Program.  Go to the "
                "Setup/Corvane TCP/IP Setup menu item and enter the IP address.");
            return false;
        }
        return true;
    }
    for (int i = 0; i < core::kFtpSetupCount; ++i) {
        if (FtpSetupUsable(settings.GetFTPSetupData(i))) return true;
    }
    Refuse(
        "The handheld reader is not setup to send information to an FTP server.  Go to the Setup/Communications "
        "Setup/FTP Setup menu item and enter the FTP information.",
        "Request Transmission");
    return false;
}

void SiteEntry::MoveVehicleToTrack(int track) {
    core::RailVehicles& vehicles = parts_.store.GetVehicles();
    const int index = state_.vehicleIndex;
    core::RailVehicleRecord record = vehicles.GetRailCarData(index);
    const std::string trackName(core::TextOf(parts_.store.GetTracks().GetTrackData(track).name));
    if (core::TextOf(record.track) == trackName) return;
    if (!core::TextOf(record.track).empty()) {
        vehicles.DeleteRailCarFromTrack(index);
        record = vehicles.GetRailCarData(index);
    }
    core::SetText(record.track, trackName.c_str());
    record.prevOnTrack = -1;
    record.nextOnTrack = -1;
    vehicles.UpdateRailCarData(index, record);
    vehicles.UpdateLastTrackData(index);
}

std::string SiteEntry::WriteFile(int track) {
    const reports::ReportSources sources = parts_.transmission.Sources();
    const core::SetupRecord setup = parts_.store.GetSettings().GetSetupRecord();
    const std::string reader(core::TextOf(setup.ReaderIdentifier));
    const int sequence = sequence_.Current();
    const platform::LocalTime now = parts_.clock.NowLocal();
    const std::string site = SiteText();
    std::string name;
    platform::Status written = platform::Status::Ok();
    if (customerCode_ == kStationEdition) {
        name = StationFileName(reader, sequence, now);
        written = WriteSiteFile(sources, name, site, BuildStationImage(sources, track, site));
    } else if (HasGallons(customerCode_)) {
        const BayEntry bay = customerCode_ == kLoadingBayEdition ? parts_.tables.GetBayTrackData(state_.siteIndex)
                                                                 : parts_.tables.GetKMRFuelTrackData(state_.siteIndex);
        name = BayFileName(sequence, now);
        written = WriteSiteFile(sources, name, site,
                                BuildBayImage(sources, track, bay.number, inventory::LeadingNumber(state_.gallons)));
    } else {
        name = ValveFileName(reader, sequence);
        written = reports::WriteEdiTextFile(sources, name, track);
    }
    return written.ok() ? name : std::string();
}

std::optional<core::MessageTicket> SiteEntry::QueueFile(std::string_view fileName, int track) {
    core::OutputMessage entry = core::EmptyOutputMessage();
    entry.inUse = 1;
    entry.creationTime = platform::LocalStamp32(parts_.clock);
    core::SetText(entry.fileToSend, std::string(fileName).c_str());
    core::SetText(entry.sourceFileName, std::string(fileName).c_str());
    entry.trackIndex = track;
    if (customerCode_ == kValveEdition) {
        entry.messageType = core::kMessageHostFile;
    } else {
        entry.messageType = core::kMessageFtp;
        entry.transferMode = kTransferModeText;
        const core::Settings& settings = parts_.store.GetSettings();
        for (int i = 0; i < core::kFtpSetupCount; ++i) {
            if (FtpSetupUsable(settings.GetFTPSetupData(i))) {
                entry.ftpServerNumber = i;
                break;
            }
        }
    }
    return parts_.store.GetOutputQueue().AddOutMessageWithTicket(entry);
}

EntryStatus SiteEntry::Send() {
    core::FunctionTrace trace(parts_.diagnostics, "SiteSend");
    int track = -1;
    if (!SendChecks(track)) return static_cast<EntryStatus>(state_.status);
    const core::SaveBatch batch(parts_.store.GetStoreFiles());
    state_.status = kBuildingMessage;
    awaitedSerial_.store(0);
    parts_.shell.Repaint();
    MoveVehicleToTrack(track);
    const std::string name = WriteFile(track);
    if (name.empty()) {
        state_.status = kWaitingDataEntry;
        Refuse("Could not create a transmission file.");
        parts_.shell.Repaint();
        return kWaitingDataEntry;
    }
    sequence_.Advance();
    const std::optional<core::MessageTicket> queued = QueueFile(name, track);
    if (!queued) {
        parts_.diagnostics.WriteMaintLog("Message output queue is full");
        state_.status = kWaitingDataEntry;
        Refuse("Output message queue is full.");
        parts_.shell.Repaint();
        return kWaitingDataEntry;
    }
    state_.status = kSendingMessage;
    state_.queueIndex = queued->index;
    awaitedSerial_.store(queued->serial);
    parts_.shell.Repaint();
    return kSendingMessage;
}

}  // namespace sites
