#include <algorithm>
#include <string>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/active_tracks.h"
#include "platform/clock.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_bits.h"
#include "tags/tag_decoder.h"
#include "tags/transponder_tags.h"
#include "ui/screens/length_text.h"
#include "ui/screens/screen_parts.h"
#include "ui/screens/screen_text.h"
#include "ui/screens/vehicle_text.h"

namespace ui::screens {

namespace {

// The Edition constants are compared with CustomerCode and the FormatCode constants with the tag's
// format code; the two kinds of number are unrelated.
constexpr int kChassisEdition = 18;
constexpr int kTableEdition = 8;
constexpr int kClassEdition = 11;
constexpr int kTableFormatCode = 99;
constexpr int kTextFormatCode = 0;
constexpr int kAllFieldsFormatCode = 10;
constexpr int kMostTableLines = 8;

bool IsTwoFrameCode(int code) { return code == tags::kFormatCodeDynamicA || code == tags::kFormatCodeDynamicB; }

// The field starts the vehicle ID line, joined with the field after it.
bool StartsVehicleId(std::string_view name, int formatCode) {
    // This name starts the ID in any format; the names below do so only in the standard and the
    // two-frame formats.
    if (name == "Vehicle Class") return true;
    if (formatCode != tags::kFormatCodeStandard && !IsTwoFrameCode(formatCode)) return false;
    return name == "Equipment Initial" || name == "Chassis Mark" || name == "Owner's Code";
}

std::string JoinedId(std::string_view name, std::string_view first, std::string_view second) {
    // Only these two names put a space between the parts: "AB" and "123" give "AB 123" for an
    // owner's code but "AB123" for an equipment initial.
    const char* joiner = name == "Chassis Mark" || name == "Owner's Code" ? " " : "";
    return std::string(first) + joiner + std::string(second);
}

std::string NameValue(std::string_view name, std::string_view value) {
    return std::string(name) + " - " + std::string(value);
}

std::string TimeLine(const core::RailVehicleRecord& record) {
    // The stored seconds are turned into local time, and the year is cut to two digits: 5 March
    // 2021, 07:08:09 reads "03/05/21 07:08:09".
    const platform::LocalTime t = platform::LocalTimeFromSeconds(record.recordTime);
    return Format(
        record.manual != 0 ? "Entered: %02d/%02d/%02d %02d:%02d:%02d  " : "Read: %02d/%02d/%02d %02d:%02d:%02d  ",
        t.month, t.day, t.year % 100, t.hour, t.minute, t.second);
}

bool BothTracksNamed(const inventory::ActiveTracks& active) { return inventory::TwoTrackMode(active); }

// "%s: %s" with the field's name and the first value of its memorized list; both maintenance fields show
// as "Maint1", as on the device.
std::string PromptLine(const ScreenSources& s, int field) {
    if (field == 1 || field == 2) return "Maint1: " + s.settings.Memorized().GetMaintMemorized(field - 1, 0);
    // User 1-7 are fields 3-9, Status 10, Consist 11: the user-name numbering is the field number minus 3.
    const int userField = field - 3;
    return s.settings.GetUserName(userField) + ": " + s.settings.Memorized().GetUserMemorized(userField, 0);
}

// The extra lines of the fields marked to show on the tag screen: with h the highest marked field number,
// field h - 1 first (none when that is 0), then the marked fields that come after it in the fixed field order.
void PromptLines(const ScreenSources& s, ScreenWriter& out) {
    int highest = 0;
    for (int field = 1; field <= inventory::kPromptFieldCount; ++field) {
        // The fields are visited in rising order, so the last one that matches is the highest.
        if (s.prompts.field[static_cast<std::size_t>(field)].showOnScreen) highest = field;
    }
    if (highest == 0) return;
    // With 6 as the highest marked field, field 5 is printed first and the walk below starts after
    // 5 in the fixed order. With 1 the result is 0, which is no field, so no line is printed for
    // it.
    const int first = highest - 1;
    if (first != 0) out.Next(PromptLine(s, first), 17, Black(18));
    const auto& order = inventory::kPromptFieldOrder;
    auto from = std::find(order.begin(), order.end(), first);
    // When first is not in the order, the walk starts at its beginning; otherwise it starts one
    // past first, so that field is not printed twice.
    from = from == order.end() ? order.begin() : from + 1;
    for (auto it = from; it != order.end(); ++it) {
        if (s.prompts.field[static_cast<std::size_t>(*it)].showOnScreen) out.Next(PromptLine(s, *it), 17, Black(18));
    }
}

// Item 3 of the tag screen: the tag's fields, the vehicle ID on its own large line.
void TagFields(const ScreenSources& s, const core::RailVehicleRecord& shown, const tags::TagFormat& format,
               ScreenWriter& out) {
    const int code = shown.tag.formatCode;
    // Index of the last field looked at, so at most seven fields, or eight for customer code 11.
    // The all-fields format has no such limit and runs until a name is empty.
    const int lastField = s.options.CustomerCode == kClassEdition ? 7 : 6;
    for (int i = 0; i < tags::kFormatFields; ++i) {
        const std::string_view name = tags::FieldNameOf(format, i);
        if (name.empty()) break;
        // The low part of a split field carries its high part's name.
        const bool repeated = i > 0 && name == tags::FieldNameOf(format, i - 1);
        // A repeated field prints nothing but still reaches the stop test at the end of the loop,
        // so it counts towards the limit.
        if (!repeated) {
            if (StartsVehicleId(name, code)) {
                // The ID line uses up two fields. The extra step of i keeps the second part from
                // being printed again on a line of its own.
                out.Next(JoinedId(name, FieldText(shown, i), FieldText(shown, i + 1)), 32, Black(42, true));
                out.Space(5);
                ++i;
            } else if (code == kTextFormatCode && i == 0) {
                // In format code 0 the first two fields are plain text, shown as two large lines
                // without their names; both are consumed here.
                out.Next(FieldText(shown, 0), 32, Black(36, true));
                out.Next(std::string(FieldText(shown, 1)) + " ", 32, Black(36, true));
                // Skips the second text, which has just been printed.
                ++i;
            } else if (shown.manual == 0) {
                // Reached only for vehicles that were read: a manual entry shows its ID or text
                // lines and none of the other fields. A length goes through LengthLine, except in
                // the all-fields format, where it is printed like any other field.
                const std::string text = name == "Length" && code != kAllFieldsFormatCode
                                             ? LengthLine(name, FieldText(shown, i))
                                             : NameValue(name, FieldText(shown, i));
                // The field at index 2 gets a large bold line; the others on this path use the
                // small size.
                if (i == 2) {
                    out.Next(text, 40, Blue(42, true));
                } else {
                    out.Next(text, 17, Blue(18));
                }
            }
        }
        // Tests for at least lastField because i may have jumped over it: a joined pair starting
        // at 6 leaves i at 7.
        if (i >= lastField && code != kAllFieldsFormatCode) break;
    }
}

}  // namespace

// Every vehicle gets the menu button. The track and spot buttons need a tag read whose ownIndex is
// a real place in the vehicle table, since the index is used for the lookup below.
void VehicleButtons(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out) {
    out.MenuButton();
    if (shown.flags[core::kFlagFromTagRead] == 0 || shown.ownIndex < 0 || shown.ownIndex >= core::kRailVehicleCount) {
        return;
    }
    // The table record is read again because the track and its links are taken from there, not
    // from the displayed copy.
    const core::RailVehicleRecord stored = s.vehicles.GetRailCarData(shown.ownIndex);
    // A nextOnTrack of -1 means no vehicle follows, so this is the last one on its track.
    // Switching the track or skipping a spot is offered for that vehicle alone.
    const bool lastOnTrack = !core::TextOf(stored.track).empty() && stored.nextOnTrack == -1;
    if (!lastOnTrack) return;
    // Switching needs a second active track to go to.
    if (BothTracksNamed(s.activeTracks)) out.SwitchTrackButton();
    const int track = TrackOfRecord(s, stored);
    // The index is checked first because a track name that is not in the table gives -1.
    if (track >= 0 && s.tracks.GetTrackData(track).useSpots != 0) out.SkipSpotButton();
}

void LastVehicleTag(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out) {
    const tags::TagFormat format = FormatOfRecord(s, shown);
    const std::string title =
        std::string(Cut(tags::FormatNameOf(format), 21)) + Format(" - %02d", static_cast<int>(shown.tag.formatCode));
    if (s.options.CustomerCode == kChassisEdition) {
        out.Band(title, 0, 32, Blue(22));
    } else {
        out.Band(title, 0, 17, Blue(18));
    }

    if (s.options.CustomerCode == kTableEdition && shown.tag.formatCode == kTableFormatCode) {
        int lines = 0;
        bool delimiterShown = false;
        for (int i = 0; i < tags::kFormatFields && lines < kMostTableLines; ++i) {
            const std::string_view name = tags::FieldNameOf(format, i);
            if (name.empty()) break;
            if (name == "Delimiter") {
                if (delimiterShown) continue;
                delimiterShown = true;
            }
            out.Next(NameValue(name, FieldText(shown, i)), 28, Blue(22));
            ++lines;
        }
    } else {
        TagFields(s, shown, format, out);
    }

    if (shown.manual != 0) out.Next(" Manually Entered Vehicle", 17, Black(18));
    out.Next(TimeLine(shown), 17, Black(18));

    if (shown.flags[core::kFlagFromTagRead] != 0) {
        out.Next(TrackLine(s, shown), 17, Black(18));
        const std::string spot = SpotLine(s, shown);
        if (!spot.empty()) out.Next(spot, 17, Black(18));
        const std::string barcode = VehicleBarcode(shown);
        if (!barcode.empty()) {
            out.Next("Last Barcode: " + barcode, 17, Blue(18));
            if (const auto translation = s.settings.Barcodes().TranslateBarcode(barcode)) {
                out.Next(translation->fieldName + ": " + translation->value, 17, Blue(18));
            }
        }
        if (BothTracksNamed(s.activeTracks) && shown.manual == 0) {
            out.Next(shown.heading == -1 ? std::string("No Compass Heading")
                                         : Format("Compass Heading: %d degrees", static_cast<int>(shown.heading)),
                     17, Blue(18));
        }
    }
    PromptLines(s, out);
    VehicleButtons(s, shown, out);
}

void TransponderTag(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out) {
    const tags::TagFormat format = FormatOfRecord(s, shown);
    out.Band(
        std::string(Cut(tags::FormatNameOf(format), 21)) + Format(" - %02d", static_cast<int>(shown.tag.formatCode)), 0,
        17, Blue(18));
    out.Space(4);
    // Field texts 3 to 5 are rewritten by the transponder handling: the CRC carried, the CRC computed, the result.
    static constexpr const char* kCheckNames[] = {"Tag CRC", "Calculated CRC", "CRC Check"};
    // The first three names come from the format, the other three from kCheckNames: i = 3 gives
    // "Tag CRC" and i = 5 gives "CRC Check". The values all come from the field texts at the same
    // index.
    for (int i = 0; i < 6; ++i) {
        const std::string_view name = i < 3 ? tags::FieldNameOf(format, i) : std::string_view(kCheckNames[i - 3]);
        out.Next(NameValue(name, FieldText(shown, i)), 22, Blue(20));
    }
    // The record keeps only the raw bytes, so a read is rebuilt around them for
    // TransponderHexText. The encoding and length must be set to fit those bytes, and raw.data
    // must have room for the whole rawData array.
    tags::RawTagRead raw{};
    raw.encoding = tags::kEncodingSixBitBytes;
    raw.length = core::kTagRawDataSize;
    std::copy(std::begin(shown.tag.rawData), std::end(shown.tag.rawData), raw.data);
    out.Next("ASCII: " + tags::TransponderAscii(tags::TransponderHexText(raw)), 22, Blue(20));
    // VehicleButtons is not called, because its track and spot buttons depend on a stored table
    // record and a transponder read has none.
    out.MenuButton();
}

// Shows the ID and track lines, then a table of eleven rows with the maintenance, status, consist
// and user fields. An empty field still gets its row, so the layout stays the same for every
// vehicle.
void AllTagFields(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out) {
    out.Band(VehicleId(s, shown), 0, 30, Blue(28, true));
    out.Next(TrackLine(s, shown), 17, Black(18));
    const std::string spot = SpotLine(s, shown);
    if (!spot.empty()) out.Next(spot, 17, Black(18));
    out.Space(2);

    struct Row {
        // Held as a string of its own because the user labels are built at run time from the
        // settings.
        std::string label;
        int field;
    };
    // User name n belongs to field kFieldUser1 + n. The seven user fields must therefore stay next
    // to each other and in the order of the names.
    const Row rows[] = {
        {"Maint 1:", core::kFieldMaint1},
        {"Maint 2:", core::kFieldMaint2},
        {"Status:", core::kFieldStatus},
        {"Consist:", core::kFieldConsist},
        {s.settings.GetUserName(0) + ":", core::kFieldUser1},
        {s.settings.GetUserName(1) + ":", core::kFieldUser1 + 1},
        {s.settings.GetUserName(2) + ":", core::kFieldUser1 + 2},
        {s.settings.GetUserName(3) + ":", core::kFieldUser1 + 3},
        {s.settings.GetUserName(4) + ":", core::kFieldUser1 + 4},
        {s.settings.GetUserName(5) + ":", core::kFieldUser1 + 5},
        {s.settings.GetUserName(6) + ":", core::kFieldUser1 + 6},
    };
    constexpr int kRowHeight = 15;
    constexpr int kColumn = 118;  // labels end and values begin at the middle of the screen
    for (const Row& row : rows) {
        // The top is taken once so that label and value share a row; the Space call after both
        // boxes moves on to the next one.
        const int top = out.Y();
        out.Box(row.label, ScreenRect{0, top, kColumn, top + kRowHeight}, Black(16), Align::Right);
        // Values start at 122, which leaves a gap of 4 after the right-aligned labels.
        out.Box(core::TextOf(shown.fields[row.field]), ScreenRect{kColumn + 4, top, kClientWidth, top + kRowHeight},
                Black(16), Align::Left);
        out.Space(kRowHeight);
    }
    VehicleButtons(s, shown, out);
}

// Lists the fields of the format until the first empty name, without the field limit of the
// last-tag screen and in smaller type, as dynamic data can fill many lines.
void LocoDynamicData(const ScreenSources& s, const core::RailVehicleRecord& shown, ScreenWriter& out) {
    const tags::TagFormat format = FormatOfRecord(s, shown);
    for (int i = 0; i < tags::kFormatFields; ++i) {
        const std::string_view name = tags::FieldNameOf(format, i);
        if (name.empty()) break;
        // Here a split field is passed over entirely after its first part, by the same name
        // comparison as in TagFields.
        if (i > 0 && name == tags::FieldNameOf(format, i - 1)) continue;
        if (name == "Equipment Initial") {
            // Initial and number are joined without a space, and the number's field is then
            // skipped.
            out.Next(std::string(FieldText(shown, i)) + std::string(FieldText(shown, i + 1)), 15, Black(16));
            ++i;
        } else if (name == "Length") {
            out.Next(LengthLine(name, FieldText(shown, i)), 15, Blue(16));
        } else {
            out.Next(NameValue(name, FieldText(shown, i)), 15, Blue(16));
        }
    }
    VehicleButtons(s, shown, out);
}

}  // namespace ui::screens
