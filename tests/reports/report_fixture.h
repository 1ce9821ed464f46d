#pragma once

// The store's tables, a tag format table, the serial records and an output queue over a temp data folder,
// a fake clock and a scripted shell, with the report writers' sources and the transmission requests on
// top. Vehicles are put on tracks through the store's own operations, as the tag handlers do.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/queues/output_queue.h"
#include "core/records/record_layout.h"
#include "core/records/serial_file_records.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "reports/report_sources.h"
#include "reports/transmission_requests.h"
#include "tags/tag_format.h"
#include "tests/support/track_store_fixture.h"

namespace reporttest {

// A vehicle as a test describes it.
struct VehicleSpec {
    const char* initial = "ABC ";
    const char* number = "12345";
    int group = 19;
    int kind = 0;  // format slot: 0 railcar, 1 locomotive
    platform::LocalTime time{2024, 3, 5, 8, 15, 0};
    bool manual = false;
    int spot = -1;
    // Field texts 2 to 7 of the decoded tag.
    std::vector<const char*> tagFields;
    // The user-maintained fields: Maint 1, Maint 2, User 1 ... User 7, Status, Consist.
    std::vector<const char*> userFields;
    const char* yard = "";
};

inline std::uint32_t Stamp(const platform::LocalTime& time) {
    return static_cast<std::uint32_t>(platform::SecondsSince1970(time));
}

// The expected file of the fixtures folder.
inline std::string Expected(const std::string& name) {
    const std::string path = std::string(AEI_SOURCE_DIR) + "/tests/fixtures/reports/" + name;
    const std::optional<std::string> text = platform::ReadWholeFile(path);
    EXPECT_TRUE(text.has_value()) << "missing fixture " << path;
    return text.value_or("");
}

// The store's tables a test fills, whether they belong to a fixture or to a whole store.
struct Tables {
    core::Settings& settings;
    core::TrackTables& tracks;
    core::RailVehicles& vehicles;
    core::SerialFileRecords& serials;
};

// Puts a track in use with the given name and orientation; every send flag off.
inline int DefineTrack(const Tables& t, int index, const char* name, int orientation = core::kWestEast) {
    core::TrackRecord track = t.tracks.GetTrackData(index);
    track.inUse = 1;
    core::SetText(track.name, name);
    track.orientation = static_cast<std::uint8_t>(orientation);
    track.sendT94 = 0;
    track.sendEmail = 0;
    t.tracks.UpdateTrackData(index, track, core::Saving::Now);
    return index;
}

// Appends a vehicle to the end of the named track, as the tag handlers do; returns its table index.
inline int AddVehicle(const Tables& t, const char* track, const VehicleSpec& spec) {
    core::RailVehicleRecord r = testsupport::TrackStoreFixture::Vehicle(track, Stamp(spec.time));
    r.tag.valid = 1;
    r.tag.kind = static_cast<std::uint8_t>(spec.kind);
    r.tag.equipmentGroup = spec.group;
    r.tag.formatCode = spec.manual ? 51 : 0;
    core::SetText(r.tag.fieldText[0], spec.initial);
    core::SetText(r.tag.fieldText[1], spec.number);
    for (std::size_t i = 0; i < spec.tagFields.size(); ++i) core::SetText(r.tag.fieldText[2 + i], spec.tagFields[i]);
    for (std::size_t i = 0; i < spec.userFields.size(); ++i) core::SetText(r.fields[i], spec.userFields[i]);
    r.manual = spec.manual ? 1 : 0;
    r.spot = spec.spot;
    core::SetText(r.yard, spec.yard);
    return t.vehicles.AddRailCarData(r, true);
}

// Fills a serial slot of a vehicle: the record holds 40 type bytes, then 40 texts of 21 bytes.
inline void SetSerial(const Tables& t, int vehicle, int slot, int type, const char* text) {
    core::SerialFileRecord record = t.serials.GetSerialFileRecord(vehicle);
    record.bytes[slot] = static_cast<std::uint8_t>(type);
    std::memset(record.bytes + 40 + 21 * slot, 0, 21);
    std::memcpy(record.bytes + 40 + 21 * slot, text, std::strlen(text));
    t.serials.UpdateSerialFileRecord(vehicle, record);
}

inline void SetSpotName(const Tables& t, int track, int spot, const char* name) {
    core::SpotCodeRecord spots = t.tracks.GetSpotCodeData(track);
    core::SetText(spots.names[spot], name);
    t.tracks.UpdateSpotCodeData(track, spots);
}

// Track 0 "301", South - North, text counter 4, User 4 without a name, and three vehicles: railcar
// ABC 12345 (on spot "AB", fields and comments), locomotive UP 4410 (spot "001"), manual KMR 77 (no spot).
// Returns the three table indexes.
inline std::vector<int> TextReportTrack(const Tables& t, bool useSpots) {
    DefineTrack(t, 0, "301", core::kSouthNorth);
    core::TrackRecord track = t.tracks.GetTrackData(0);
    track.useSpots = useSpots ? 1 : 0;
    t.tracks.UpdateTrackData(0, track, core::Saving::Now);
    core::TrackStatusRecord s = t.tracks.GetTrackStatus(0);
    s.textCounter = 4;
    t.tracks.UpdateTrackStatus(0, s, core::Saving::Now);
    t.settings.UpdateUserName(3, "");
    SetSpotName(t, 0, 2, "AB");

    VehicleSpec railcar;
    railcar.spot = 2;
    railcar.tagFields = {"0", "58", "XX", "4", "2", "3"};  // field 4 is the low part of the split length
    railcar.userFields = {"M1", "", "u1", "", "", "", "", "", "u7", "OK", "C1"};
    railcar.yard = "East Yard";
    VehicleSpec locomotive;
    locomotive.initial = "UP  ";
    locomotive.number = "4410";
    locomotive.group = 5;
    locomotive.kind = 1;
    locomotive.time = {2024, 3, 5, 8, 20, 30};
    locomotive.spot = 0;
    locomotive.tagFields = {"1", "65", "6", "3"};
    VehicleSpec manual;
    manual.initial = "KMR ";
    manual.number = "77";
    manual.manual = true;
    manual.time = {2024, 3, 5, 9, 40, 59};
    const std::vector<int> added = {AddVehicle(t, "301", railcar), AddVehicle(t, "301", locomotive),
                                    AddVehicle(t, "301", manual)};
    EXPECT_EQ(t.vehicles.SetCarComments(added[0], "Door damaged"), 1);
    return added;
}

// The serial numbers of the first vehicle of TextReportTrack.
inline void TextReportSerials(const Tables& t, int vehicle) {
    SetSerial(t, vehicle, 0, 1, "SN100");
    SetSerial(t, vehicle, 1, 2, "SN200");
    SetSerial(t, vehicle, 5, 1, "SN300");
}

class ReportFixture {
  public:
    explicit ReportFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord())
        : store(std::make_unique<testsupport::TrackStoreFixture>(options)),
          formats(std::make_unique<tags::TagFormatTable>(store->diag)),
          serials(std::make_unique<core::SerialFileRecords>()),
          queue(std::make_unique<core::OutputQueue>(store->diag, store->clock)) {
        formats->BuildTagFormats(options.CustomerCode);
        store->clock.Set(platform::LocalTime{2024, 3, 5, 14, 7, 9});
        store->clock.SetTimeZone(300, -60, false);
        requests = std::make_unique<reports::TransmissionRequests>(reports::TransmissionRequests::Parts{
            store->diag, store->folder, store->clock, store->shell, *store->settings, *store->tracks, *store->vehicles,
            *queue, *formats, *serials});
    }

    static core::OptionsRecord Code(int customerCode) {
        core::OptionsRecord options = core::DefaultOptionsRecord();
        options.CustomerCode = customerCode;
        return options;
    }

    reports::ReportSources Sources() const { return requests->Sources(); }

    Tables Parts() const { return Tables{*store->settings, *store->tracks, *store->vehicles, *serials}; }

    int DefineTrack(int index, const char* name, int orientation = core::kWestEast) {
        return reporttest::DefineTrack(Parts(), index, name, orientation);
    }
    core::TrackRecord Track(int index) const { return store->tracks->GetTrackData(index); }
    void PutTrack(int index, const core::TrackRecord& t) {
        store->tracks->UpdateTrackData(index, t, core::Saving::Later);
    }
    core::TrackStatusRecord Status(int index) const { return store->tracks->GetTrackStatus(index); }
    void PutStatus(int index, const core::TrackStatusRecord& s) {
        store->tracks->UpdateTrackStatus(index, s, core::Saving::Later);
    }

    int AddVehicle(const char* track, const VehicleSpec& spec) { return reporttest::AddVehicle(Parts(), track, spec); }
    void SetSerial(int vehicle, int slot, int type, const char* text) {
        reporttest::SetSerial(Parts(), vehicle, slot, type, text);
    }
    void SetSpotName(int track, int spot, const char* name) { reporttest::SetSpotName(Parts(), track, spot, name); }

    std::string File(const std::string& name) const { return store->dir.Read(name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(store->dir.File(name)); }
    std::string MaintLog() const { return store->dir.Read("maint log.txt"); }

    // Every queued entry, lowest index first.
    std::vector<core::OutputMessage> Entries() const {
        std::vector<core::OutputMessage> entries;
        for (int i = 0; i < core::kOutputQueueSize; ++i) {
            const core::OutputMessage m = queue->GetMessageOutQue(i);
            if (m.inUse == 1) entries.push_back(m);
        }
        return entries;
    }

    // Usable FTP setups, numbered 0-3.
    void EnableFtp(int setup, const char* server = "ftp.example.test") {
        core::FtpSetupRecord ftp = store->settings->GetFTPSetupData(setup);
        ftp.enabled = 1;
        core::SetText(ftp.serverName, server);
        store->settings->UpdateFTPSetupData(setup, ftp);
    }
    void EnableEmail() {
        core::EmailSetupRecord email = store->settings->GetEmailSetupData();
        core::SetText(email.smtpServer, "smtp.example.test");
        core::SetText(email.replyAddress, "reader@example.test");
        core::SetText(email.sendTo[0], "office@example.test");
        store->settings->UpdateEmailSetupData(email);
    }
    void EnableHost() {
        core::HostSetupRecord host = store->settings->GetHostSetupData();
        core::SetText(host.serverIpAddress, "127.0.0.1");
        host.serverPort = 2101;
        store->settings->UpdateHostSetupData(host);
    }

    std::vector<int> TextReportTrack(bool useSpots) { return reporttest::TextReportTrack(Parts(), useSpots); }

    std::unique_ptr<testsupport::TrackStoreFixture> store;
    std::unique_ptr<tags::TagFormatTable> formats;
    std::unique_ptr<core::SerialFileRecords> serials;
    std::unique_ptr<core::OutputQueue> queue;
    std::unique_ptr<reports::TransmissionRequests> requests;
};

}  // namespace reporttest
