#include "reports/edi_text_report.h"

#include "core/tables/rail_vehicles.h"
#include "reports/report_text.h"
#include "reports/serial_numbers.h"
#include "reports/track_report_file.h"
#include "reports/vehicle_report_data.h"

namespace reports {

namespace {

constexpr int kFirstListedField = 2;  // fields 0 and 1 are the initial and the number
constexpr int kLastListedField = 7;
// Shared by the USER line and the RAIL2 lines, so the values of a vehicle stay in step with the
// names above them.
constexpr int kUserNameCount = 7;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string OrientationWord(int orientation) {
    switch (orientation) {
        case core::kSouthNorth:
            return "SOUTH";
        case core::kWestEast:
            return "WEST";
        case core::kEastWest:
            return "EAST";
        default:
            return "NORTH";
    }
}

// The head every vehicle line starts with: position, group, initial, number (each followed by a comma).
std::string VehicleHead(int position, const VehicleReportData& v) {
    // The number is padded to six digits, 1234 becoming "001234"; a longer number is printed in
    // full.
    return Printf("\"%d\",\"%d\",\"%s\",\"%06lld\",", position, v.group, v.initial.c_str(), v.number);
}

// The field position among 2-7 that is left out of RAIL1: the low part of a split field (the highest one
// when several are); -1 when none is.
int LeftOutField(const ReportSources& sources, const core::RailVehicleRecord& record) {
    // A kind at or past the end of the format table has no format to look up, so none of its
    // fields is left out.
    if (record.tag.kind >= tags::kFormatSlots) return -1;
    const tags::TagFormat format = sources.formats.GetTagFormatData(record.tag.kind);
    int leftOut = -1;
    for (int i = kFirstListedField; i <= kLastListedField; ++i) {
        // There is no break, so a later match replaces an earlier one: low parts at 3 and 5 give
        // 5.
        if (format.conversion[i] == tags::kNumberLowPart) leftOut = i;
    }
    return leftOut;
}

}  // namespace

std::string BuildEdiTextImage(const ReportSources& sources, int track) {
    core::FunctionTrace trace(sources.diagnostics, "WriteEdiTextFile");
    const core::TrackRecord t = sources.tracks.GetTrackData(track);
    const core::TrackStatusRecord status = sources.tracks.GetTrackStatus(track);
    const core::SpotCodeRecord spots = sources.tracks.GetSpotCodeData(track);
    const SerialNumbers serials(sources.serials, sources.vehicles);
    const bool useSpots = t.useSpots == 1;

    std::string image;
    int lines = 0;
    // Lines must be added through this lambda, because it counts them for the END line as it
    // appends. Text added to the image directly would make that count wrong.
    auto line = [&](const std::string& text) {
        image += text;
        image += "\r\n";
        ++lines;
    };

    // The counter is printed as it stands in the status record at this moment, 7 as "0007", so a
    // caller that advances it before or after building decides which number the text carries.
    line("START,\"0001\"," + Quoted(DateTimeWithSeconds(sources.clock.NowLocal())) + "," +
         Printf("\"%04d\"", status.textCounter));
    line("TRACK," + Quoted(core::TextOf(t.name)) + "," + Quoted(OrientationWord(t.orientation)) + "," +
         (useSpots ? "\"SPOT\"" : "\"NOSPOT\""));

    std::string user = "USER,";
    for (int i = 0; i < kUserNameCount; ++i) {
        std::string name = sources.settings.GetUserName(i);
        // An unnamed field still takes its place in the line, numbered from 1: index 0 gives "not
        // assigned 1".
        if (name.empty()) name = Printf("not assigned %d", i + 1);
        user += (i > 0 ? "," : "") + Quoted(name);
    }
    line(user);

    int position = 0;
    for (const VehicleReportData& v : TrackReportData(sources, track, "WriteEdiTextFile")) {
        // Counts from 1 along the track. The same head goes on each RAIL line of a vehicle, which
        // is how a reader can tell which lines belong together.
        ++position;
        const core::RailVehicleRecord& r = v.record;
        const std::string head = VehicleHead(position, v);

        std::string rail1 = "RAIL1," + head + Quoted(DateTimeWithSeconds(TimeOfRecord(r.recordTime))) + ",";
        if (useSpots) {
            // Spot indexes start at 0 in the store and are printed from 1. A vehicle with spot -1
            // therefore gets an empty name and "0".
            rail1 += Quoted(SpotNameOf(spots, r.spot)) + "," + Printf("\"%d\",", r.spot + 1);
        } else {
            rail1 += "\"None\",\"0\",";
        }
        rail1 += v.Manual() ? "\"Yes\"," : "\"No\",";
        // With a split number five of the six fields 2-7 are written. Without one the result is
        // -1, which no field index equals, so all six are.
        const int leftOut = LeftOutField(sources, r);
        for (int i = kFirstListedField; i <= kLastListedField; ++i) {
            if (i != leftOut) rail1 += Quoted(core::TextOf(r.tag.fieldText[i])) + ",";
        }
        // A locomotive has one more empty field here, which moves its maintenance, status and
        // consist fields one place to the right.
        if (v.IsLocomotive()) rail1 += "\"\",";
        rail1 += Quoted(core::TextOf(r.fields[core::kFieldMaint1])) + ",";
        rail1 += Quoted(core::TextOf(r.fields[core::kFieldMaint2])) + ",";
        rail1 += Quoted(core::TextOf(r.fields[core::kFieldStatus])) + ",";
        rail1 += Quoted(core::TextOf(r.fields[core::kFieldConsist]));
        line(rail1);

        std::string rail2 = "RAIL2," + head;
        for (int i = 0; i < kUserNameCount; ++i) {
            // Relies on the seven user fields lying one after another from kFieldUser1 in the
            // record.
            rail2 += (i > 0 ? "," : "") + Quoted(core::TextOf(r.fields[core::kFieldUser1 + i]));
        }
        line(rail2);

        if (sources.vehicles.AreCarComments(v.index) == 1) {
            line("RAIL3," + head + Quoted(sources.vehicles.GetCarComments(v.index)));
        }

        if (serials.AreThereSerialNumbers(v.index)) {
            // The head is printed again without its last comma, because each slot below brings its
            // own comma in front.
            std::string rail4 =
                "RAIL4," + Printf("\"%d\",\"%d\",\"%s\",\"%06lld\"", position, v.group, v.initial.c_str(), v.number);
            // Filled slots are written first and the empty ones are made up at the end, so the
            // line has 40 slot fields whatever is filled. With slots 0 and 3 filled, two texts are
            // followed by 38 empty fields, and the slot numbers are not kept.
            int empty = 0;
            for (const SerialSlot& slot : serials.Slots(v.index)) {
                if (slot.type == kSerialSlotEmpty) {
                    ++empty;
                } else {
                    rail4 += (slot.type == kSerialSlotBarcode ? ",\"BAR " : ",\"MAN ") + slot.text + "\"";
                }
            }
            for (int i = 0; i < empty; ++i) rail4 += ",\"\"";
            line(rail4);
        }
    }

    // The END line does not count itself: a track without vehicles has START, TRACK and USER
    // before it and ends with "3".
    const int before = lines;
    line(Printf("END,\"%d\"", before));
    return image;
}

platform::Status WriteEdiTextFile(const ReportSources& sources, std::string_view fileName, int track) {
    return WriteTrackReportFile(sources, fileName, track, BuildEdiTextImage(sources, track), "text file");
}

}  // namespace reports
