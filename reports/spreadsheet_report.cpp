#include "reports/spreadsheet_report.h"

#include <utility>

#include "core/text/text_helpers.h"
#include "reports/report_text.h"
#include "reports/serial_numbers.h"
#include "reports/track_report_file.h"
#include "reports/vehicle_report_data.h"

namespace reports {

namespace {

constexpr int kSplitIdentityCode = 3;  // the single-track rows carry the initial and the number apart
constexpr int kYardLayoutCode = 17;    // rows by yard, no header
constexpr int kUserNameCount = 7;

// An orientation that matches none of the cases counts as north, here and in DirectionWord.
const char* DirectionLetter(int orientation) {
    switch (orientation) {
        case core::kSouthNorth:
            return "S";
        case core::kWestEast:
            return "W";
        case core::kEastWest:
            return "E";
        default:
            return "N";
    }
}

const char* DirectionWord(int orientation) {
    switch (orientation) {
        case core::kSouthNorth:
            return "South";
        case core::kWestEast:
            return "West";
        case core::kEastWest:
            return "East";
        default:
            return "North";
    }
}

// What every row of one file depends on besides its vehicle.
struct SheetLayout {
    // Codes other than 3 and 17 get the common layout. LayoutOf sets all of these members before a
    // layout is used.
    int customerCode = 1;
    bool singleTrack = true;
    bool serialColumns = false;  // some vehicle in use has serial numbers (never under code 17)
    std::string readerIdentifier;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string HeaderLine(const ReportSources& sources, const SheetLayout& layout) {
    std::string header =
        "\"Vehicle ID\",\"Track\",\"Position\",\"Type\",\"Time\",\"Manual\",\"Status\",\"Consist\",\"Maint 1\", "
        "\"Maint 2\"";
    // Unlike in the EDI text, an unnamed user field gets an empty heading and no placeholder.
    for (int i = 0; i < kUserNameCount; ++i) header += "," + Quoted(sources.settings.GetUserName(i));
    header += ",\"Spot\"";
    if (layout.serialColumns) {
        // The serial columns are headed "0" to "39". They match the 40 fields that SerialFields
        // adds, not particular slots, as the filled slots are moved to the front there.
        for (int i = 0; i < kSerialSlotCount; ++i) header += Printf(",\"%d\"", i);
    }
    return header + "\r\n";
}

// Returns exactly 40 fields, each with its comma in front, so it can be appended to a finished
// row. Filled slots come first in slot order: slots 5 and 9 filled give two texts and then 38
// empty fields.
std::string SerialFields(const SerialNumbers& serials, int index) {
    std::string fields;
    int empty = 0;
    for (const SerialSlot& slot : serials.Slots(index)) {
        if (slot.type == kSerialSlotEmpty) {
            ++empty;
        } else {
            fields += "," + Quoted(slot.text);
        }
    }
    for (int i = 0; i < empty; ++i) fields += ",\"\"";
    return fields;
}

std::string TrackRows(const ReportSources& sources, const SheetLayout& layout, const SerialNumbers& serials,
                      int track) {
    const core::TrackRecord t = sources.tracks.GetTrackData(track);
    const core::SpotCodeRecord spots = sources.tracks.GetSpotCodeData(track);
    const std::string name(core::TextOf(t.name));
    const std::vector<VehicleReportData> list =
        TrackReportData(sources, track, layout.singleTrack ? "WriteSpreadsheetFile" : "WriteAllTracksSpreadsheetFile");

    if (list.empty()) {
        // An empty track adds nothing to the sheet unless its record asks to be sent empty.
        if (t.sendEmptyTrack != 1) return {};
        // There is no vehicle whose record time could be shown, so the placeholder row carries the
        // current time.
        const std::string now = DateTimeWithSeconds(sources.clock.NowLocal());
        if (layout.customerCode == kYardLayoutCode) {
            // Has the same eight fields in the same order as a yard row of a vehicle, with an
            // empty yard, position 000 and NONE000000 as the identity.
            std::string row = "\"\"," + Quoted(name) + ",\"000\"," + Quoted(DirectionWord(t.orientation)) +
                              ",\"NONE000000\"," + Quoted(now) + "," + Quoted(layout.readerIdentifier) + ",\"No\"";
            // A file of one track ends with this row as it is; between the rows of several tracks it needs
            // its line end, or the next track's first row would run on in the same line.
            if (!layout.singleTrack) row += "\r\n";
            return row;
        }
        std::string row = "\"NONE000000\"," + Quoted(name) + "," +
                          Quoted(Printf("%s - 000", DirectionLetter(t.orientation))) + ",\"Railcar\"," + Quoted(now) +
                          ",\"No\"";
        for (int i = 0; i < 11; ++i) row += ",\"\"";
        return row + "\r\n";
    }

    std::string rows;
    // Starts again for each track, so in the all-tracks sheet a position has meaning only together
    // with the track name.
    int position = 0;
    for (const VehicleReportData& v : list) {
        ++position;
        const core::RailVehicleRecord& r = v.record;
        const std::string time = DateTimeWithSeconds(TimeOfRecord(r.recordTime));
        const char* manual = v.Manual() ? "Yes" : "No";
        if (layout.customerCode == kYardLayoutCode) {
            // PadInitial changes the string it is given, so it works on a copy and the vehicle
            // data stay as they are.
            std::string initial = v.initial;
            core::PadInitial(initial);
            // Built from the numeric value, padded to six digits (1234 gives "001234"), whereas
            // the other layouts print the number's text.
            const std::string id = initial + Printf("%06lld", v.number);
            rows += Quoted(core::TextOf(r.yard)) + "," + Quoted(name) + "," + Printf("\"%03d\",", position) +
                    Quoted(DirectionWord(t.orientation)) + "," + Quoted(id) + "," + Quoted(time) + "," +
                    Quoted(layout.readerIdentifier) + "," + Quoted(manual) + "\r\n";
            // A yard row is complete here; the status, user, spot and serial fields below belong
            // to the other layouts.
            continue;
        }
        std::string row;
        // Both conditions are needed: under code 3 the all-tracks sheet still joins the two.
        // Initial ABCD and number text 001234 give "ABCD","001234" here and "ABCD001234"
        // otherwise.
        if (layout.singleTrack && layout.customerCode == kSplitIdentityCode) {
            row = Quoted(v.initial) + "," + Quoted(v.numberText);
        } else {
            row = Quoted(v.initial + v.numberText);
        }
        row += "," + Quoted(name);
        row += "," + Quoted(Printf("%s - %03d", DirectionLetter(t.orientation), position));
        row += v.IsLocomotive() ? ",\"Diesel\"" : ",\"Railcar\"";
        row += "," + Quoted(time);
        row += "," + Quoted(manual);
        row += "," + Quoted(core::TextOf(r.fields[core::kFieldStatus]));
        row += "," + Quoted(core::TextOf(r.fields[core::kFieldConsist]));
        row += "," + Quoted(core::TextOf(r.fields[core::kFieldMaint1]));
        row += "," + Quoted(core::TextOf(r.fields[core::kFieldMaint2]));
        for (int i = 0; i < kUserNameCount; ++i) row += "," + Quoted(core::TextOf(r.fields[core::kFieldUser1 + i]));
        // "None" means that the track does not use spots; an empty field means that it does but
        // the vehicle's spot index is outside the spot table.
        row += "," + Quoted(t.useSpots == 1 ? SpotNameOf(spots, r.spot) : std::string("None"));
        // Decided for the sheet and not per vehicle: one without serial numbers gets 40 empty
        // fields, which keeps the rows equally long.
        if (layout.serialColumns) row += SerialFields(serials, v.index);
        rows += row + "\r\n";
    }
    return rows;
}

SheetLayout LayoutOf(const ReportSources& sources, const SerialNumbers& serials, bool singleTrack) {
    SheetLayout layout;
    layout.customerCode = sources.settings.GetOptionsRecord().CustomerCode;
    layout.singleTrack = singleTrack;
    // The code is tested first, which spares code 17 the scan over the vehicles. The scan covers
    // the whole table, so a number on another track's vehicle also adds the columns to a
    // single-track sheet.
    layout.serialColumns = layout.customerCode != kYardLayoutCode && serials.AnySerialNumbers();
    layout.readerIdentifier = std::string(core::TextOf(sources.settings.GetSetupRecord().ReaderIdentifier));
    return layout;
}

}  // namespace

std::string BuildSpreadsheetImage(const ReportSources& sources, int track) {
    core::FunctionTrace trace(sources.diagnostics, "WriteSpreadsheetFile");
    const SerialNumbers serials(sources.serials, sources.vehicles);
    const SheetLayout layout = LayoutOf(sources, serials, true);
    // Under code 17 a blank line stands where the header would be; the all-tracks sheet has no
    // such line.
    std::string image = layout.customerCode == kYardLayoutCode ? "\r\n" : HeaderLine(sources, layout);
    return image + TrackRows(sources, layout, serials, track);
}

// Returns track indexes sorted by name. The comparison goes character by character, so "Track 10"
// comes before "Track 2".
std::vector<int> AllTracksOrder(const core::TrackTables& tracks) {
    std::vector<int> order;
    std::vector<std::string> names;
    for (int i = 0; i < core::kTrackCount; ++i) {
        const core::TrackRecord t = tracks.GetTrackData(i);
        if (t.inUse != 1) continue;
        // The two lists are filled together and must be exchanged together below, as entry i of
        // one names entry i of the other.
        order.push_back(i);
        names.emplace_back(core::TextOf(t.name));
    }
    // Adjacent exchanges until a pass makes none: equal names keep their index order.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        // Written as i + 1 < size because size - 1 would wrap around to a huge value when no track
        // is in use.
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            // Must stay a strict comparison: exchanging equal names would go on in every pass and
            // the loop would never end.
            if (names[i] > names[i + 1]) {
                std::swap(names[i], names[i + 1]);
                std::swap(order[i], order[i + 1]);
                exchanged = true;
            }
        }
    }
    return order;
}

std::string BuildAllTracksSpreadsheetImage(const ReportSources& sources) {
    core::FunctionTrace trace(sources.diagnostics, "WriteAllTracksSpreadsheetFile");
    const SerialNumbers serials(sources.serials, sources.vehicles);
    const SheetLayout layout = LayoutOf(sources, serials, false);
    std::string image = layout.customerCode == kYardLayoutCode ? std::string() : HeaderLine(sources, layout);
    // One layout serves all tracks, so the columns under the single header do not change from
    // track to track.
    for (const int track : AllTracksOrder(sources.tracks)) image += TrackRows(sources, layout, serials, track);
    return image;
}

platform::Status WriteSpreadsheetFile(const ReportSources& sources, std::string_view fileName, int track) {
    return WriteTrackReportFile(sources, fileName, track, BuildSpreadsheetImage(sources, track), "Excel text file");
}

platform::Status WriteAllTracksSpreadsheetFile(const ReportSources& sources, std::string_view fileName) {
    const std::string image = BuildAllTracksSpreadsheetImage(sources);
    if (!IsPlainReportName(fileName) || !ReplaceReportFile(sources.folder.PathOf(fileName), image).ok()) {
        const std::string line = Printf("Could not open Excel text file \"%.*s\" for all tracks",
                                        static_cast<int>(fileName.size()), fileName.data());
        sources.diagnostics.WriteMaintLog(line);
        return platform::Status::IoError(line);
    }
    return platform::Status::Ok();
}

}  // namespace reports
