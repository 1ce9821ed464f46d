#include "ui/dialogs/setup/spot_setup.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/records/track_records.h"
#include "core/tables/track_tables.h"
#include "core/text/text_helpers.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

constexpr char kCaption[] = "Spot Code Setup";
constexpr char kTotal[] = "Total number of spots used ";
constexpr char kFrom[] = "From:";
constexpr char kNorthWest[] = "North/West";
constexpr char kSouthEast[] = "South/East";
constexpr char kSpots[] = "Spots";
constexpr char kSpotName[] = "Spot Name";
// Three digits keep the total at 999 or less, well within what std::stoi can return as an int.
constexpr int kTotalLength = 3;

std::vector<std::string> SpotEntries(const core::SpotCodeRecord& spots) {
    std::vector<std::string> entries;
    // The count comes from a stored record, so it is held between 0 and the size of the names
    // array before it bounds the loop.
    const int count = spots.count < 0 ? 0 : (spots.count > core::kSpotCount ? core::kSpotCount : spots.count);
    char text[32];
    for (int i = 0; i < count; ++i) {
        // The fixed text and the number take 12 characters and the terminator one, which leaves 19
        // of the 32 for the name; a longer one would be cut at the end, with the number in front
        // intact.
        std::snprintf(text, sizeof text, "%03d Name: \"%s\"", i + 1, std::string(core::TextOf(spots.names[i])).c_str());
        entries.emplace_back(text);
    }
    return entries;
}

// The spot index of a list entry ("%03d ..."), or -1.
int SpotOfEntry(const std::string& entry) {
    int number = 0;
    // Parsing stops at the blank after the number: "007 Name: ..." gives 7 and so index 6. With no
    // line selected the text is empty, parsing fails and the result is -1.
    const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), number);
    if (error != std::errc{} || end == entry.data() || number < 1 || number > core::kSpotCount) return -1;
    return number - 1;
}

// "Rename Track Spot": the new name of one spot, stored at once.
void RenameSpot(const TrackParts& parts, int track, int spot) {
    core::TrackTables& tracks = parts.tracks;
    const core::SpotCodeRecord stored = tracks.GetSpotCodeData(track);
    platform::DialogRequest request;
    request.name = "Rename Track Spot";
    request.controls = {Heading("Spot Number", "Spot Number: " + std::to_string(spot + 1)),
                        TextField(kSpotName, std::string(core::TextOf(stored.names[spot])), core::kSpotNameSize - 1)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, parts.settings, request);
    const platform::DialogResult result = form.Run([&](const platform::DialogResult& r) -> std::optional<Refusal> {
        const std::string name = FieldText(r, kSpotName);
        if (core::IsBlankText(name) == 1) return Refusal{"Name was not entered in spot field", "Rename Spot"};
        const core::SpotCodeRecord spots = tracks.GetSpotCodeData(track);
        for (int i = 0; i < spots.count && i < core::kSpotCount; ++i) {
            if (i != spot && core::TextOf(spots.names[i]) == name) {
                return Refusal{"Spot name already exists.", "Rename Spot"};
            }
        }
        return std::nullopt;
    });
    if (result.button != kOk) return;
    core::SpotCodeRecord spots = tracks.GetSpotCodeData(track);
    core::SetText(spots.names[spot], FieldText(result, kSpotName).c_str());
    tracks.UpdateSpotCodeData(track, spots);
}

}  // namespace

void SpotNameSetupDialog(const TrackParts& parts, int track) {
    core::TrackTables& tracks = parts.tracks;
    platform::Shell& shell = parts.shell;
    const core::SpotCodeRecord stored = tracks.GetSpotCodeData(track);
    std::string from = stored.numbering == core::kSpotsFromSouthEast
                           ? kSouthEast
                           : (stored.numbering == core::kSpotsFromNorthWest ? kNorthWest : "");
    std::vector<platform::DialogControl> entered = {
        TextField(kTotal, std::to_string(stored.count), kTotalLength),
        RadioGroup(kFrom, from, {kNorthWest, kSouthEast}),
    };
    for (;;) {
        platform::DialogRequest request;
        request.name = "Spot Name Setup";
        request.controls = entered;
        request.controls.push_back(ChoiceList(kSpots, "", SpotEntries(tracks.GetSpotCodeData(track))));
        request.buttons = {kOk, "Rename", kCancel};
        SetupForm form(shell, parts.settings, request);
        const platform::DialogResult result = form.Run([](const platform::DialogResult& r) -> std::optional<Refusal> {
            const std::string total = FieldText(r, kTotal);
            if (core::IsDigitText(total) != 1)
                return Refusal{"The total number of spots must be all digits.", kCaption};
            if (std::stoi(total) > core::kSpotCount) {
                return Refusal{
                    "You have exceeded the limit on allowable spots.  The system will enter the maximum number of "
                    "spots allowed in this field.",
                    kCaption, kTotal, std::to_string(core::kSpotCount)};
            }
            return std::nullopt;
        });
        if (result.button == "Rename") {
            entered.assign(result.controls.begin(), result.controls.begin() + 2);
            const int spot = SpotOfEntry(result.Value(kSpots));
            if (spot == -1) {
                ShowError(shell, "You must select a spot.", kCaption);
            } else {
                RenameSpot(parts, track, spot);
            }
            continue;
        }
        if (result.button != kOk) return;
        core::SpotCodeRecord spots = tracks.GetSpotCodeData(track);
        spots.count = std::stoi(FieldText(result, kTotal));
        const std::string chosen = result.Value(kFrom);
        if (chosen == kNorthWest) spots.numbering = core::kSpotsFromNorthWest;
        if (chosen == kSouthEast) spots.numbering = core::kSpotsFromSouthEast;
        tracks.UpdateSpotCodeData(track, spots);
        return;
    }
}

}  // namespace ui::setup
