#include "ui/dialogs/dialog_support.h"

#include <algorithm>
#include <map>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "core/text/text_helpers.h"
#include "platform/clock.h"
#include "tags/tag_format.h"
#include "tags/vehicle_record_identity.h"
#include "ui/screens/screen_text.h"

namespace ui {

void Refuse(platform::Shell& shell, std::string_view text, std::string_view caption) {
    shell.MessageBox(text, caption, platform::BoxButtons::Ok, platform::BoxIcon::Error);
}

// Any result other than Yes counts as a refusal, so callers can go ahead on true alone.
bool Confirm(platform::Shell& shell, std::string_view text, std::string_view caption) {
    return shell.MessageBox(text, caption, platform::BoxButtons::YesNo, platform::BoxIcon::Question) ==
           platform::BoxResult::Yes;
}

void Report(platform::Shell& shell, std::string_view text, std::string_view caption) {
    shell.MessageBox(text, caption, platform::BoxButtons::Ok, platform::BoxIcon::Information);
}

std::string VehicleListText(const core::RailVehicles& vehicles, const tags::TagFormatTable& formats,
                            core::Diagnostics& diagnostics, int vehicle) {
    const core::RailVehicleRecord record = vehicles.GetRailCarData(vehicle);
    return std::string(Cut(tags::GetCarID(formats, diagnostics, record), kVehicleIdShown));
}

std::vector<int> TrackVehicles(const core::TrackTables& tracks, const core::RailVehicles& vehicles, int track,
                               std::size_t most) {
    std::vector<int> order;
    if (track < 0 || track >= core::kTrackCount) return order;
    std::vector<bool> seen(core::kRailVehicleCount, false);
    int i = tracks.GetTrackStatus(track).firstVehicle;
    while (i >= 0 && i < core::kRailVehicleCount && !seen[static_cast<std::size_t>(i)] && order.size() < most) {
        seen[static_cast<std::size_t>(i)] = true;
        order.push_back(i);
        i = vehicles.GetRailCarData(i).nextOnTrack;
    }
    return order;
}

std::vector<std::string> DistinctLines(std::vector<std::string> lines) {
    std::map<std::string, int> seen;
    for (std::string& line : lines) {
        // The count is kept under the text as it was before the suffix is added. Three lines "A"
        // count 1, 2 and 3 and become "A", "A (2)" and "A (3)".
        const int n = ++seen[line];
        if (n > 1) line += Format(" (%d)", n);
    }
    return lines;
}

std::vector<std::string> VehicleLines(const core::RailVehicles& vehicles, const tags::TagFormatTable& formats,
                                      core::Diagnostics& diagnostics, const std::vector<int>& list) {
    std::vector<std::string> lines;
    lines.reserve(list.size());
    for (const int vehicle : list) lines.push_back(VehicleListText(vehicles, formats, diagnostics, vehicle));
    return DistinctLines(std::move(lines));
}

// The indexes come back in list order, not in the order of choosing, and each at most once. Lines
// are matched by their whole text, so equal lines would all be taken; pass lines that are
// distinct.
std::vector<std::size_t> ChosenLines(const std::vector<std::string>& lines, std::string_view value, bool several) {
    const std::vector<std::string> chosen =
        several ? platform::DialogControl::SplitChoices(value) : std::vector<std::string>{std::string(value)};
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::find(chosen.begin(), chosen.end(), lines[i]) != chosen.end()) indexes.push_back(i);
    }
    return indexes;
}

std::string TrackCountLine(const core::TrackTables& tracks, core::RailVehicles& vehicles, int track) {
    const core::TrackRecord record = tracks.GetTrackData(track);
    const int count = vehicles.GetTrackCarCount(track);
    return Format("%s - %03d", std::string(core::TextOf(record.name)).c_str(), count);
}

// The last separator is the one TrackCountLine added, so a name may hold " - " itself: "North -
// Lead - 012" gives "North - Lead".
std::string TrackNameOfLine(std::string_view line) {
    const std::size_t cut = line.rfind(" - ");
    return std::string(cut == std::string_view::npos ? line : line.substr(0, cut));
}

std::vector<int> TracksByName(const core::TrackTables& tracks, int end) {
    std::vector<std::pair<std::string, int>> named;
    for (int i = 0; i < end && i < core::kTrackCount; ++i) {
        const core::TrackRecord track = tracks.GetTrackData(i);
        if (track.inUse == 1) named.emplace_back(std::string(core::TextOf(track.name)), i);
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> order;
    for (const auto& entry : named) order.push_back(entry.second);
    return order;
}

std::string StampMinutesText(std::uint32_t stamp) {
    const platform::LocalTime t = platform::LocalTimeFromSeconds(stamp);
    return Format("%02d/%02d/%02d %02d:%02d", t.month, t.day, t.year % 100, t.hour, t.minute);
}

std::string FieldEntry(std::string_view text, std::size_t most) {
    std::string entry(Cut(text, most));
    // The blank test sees only what the cut left, so the order of the two steps decides the result
    // for long entries.
    if (core::IsBlankText(entry) == 1) entry.clear();
    return entry;
}

}  // namespace ui
