#include "ui/dialogs/site_entry_dialogs.h"

#include <vector>

#include "core/logs/diagnostics.h"
#include "core/saves/store_files.h"
#include "core/store/store.h"
#include "platform/shell.h"
#include "sites/site_edition_codes.h"
#include "sites/site_entry.h"
#include "tags/tag_format.h"
#include "ui/dialogs/dialog_reopen_guard.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/vehicle_entry_checks.h"
#include "ui/dialogs/vehicle_entry_dialog.h"
#include "ui/screens/screen_text.h"

namespace ui {

namespace {

namespace sd = site_dialog;
namespace ed = entry_dialog;
using Kind = platform::DialogControl::Kind;

constexpr int kSiteMemorizedInitials = 100;
constexpr std::size_t kGallonDigits = 6;
constexpr std::size_t kValveLength = 4;

const std::vector<std::string> kSiteKeypadButtons = {ed::kOk, ed::kCancel, ed::kClear, "1", "2", "3",       "4",
                                                     "5",     "6",         "7",        "8", "9", ed::kBack, "0"};

void SetSiteDialogValue(platform::DialogRequest& request, std::string_view label, const std::string& value) {
    for (platform::DialogControl& control : request.controls) {
        if (control.label == label) control.value = value;
    }
}

// Runs a dialog with a keypad on one text field until OK with an accepted value (returned) or Cancel (empty).
// `check` gives the refusal of a value, or null to accept it.
template <typename Check>
std::string RunSiteKeypadDialog(platform::Shell& shell, core::Diagnostics& diagnostics, platform::DialogRequest request,
                                std::string_view field, std::size_t most, Check check) {
    DialogReopenGuard guard;
    for (;;) {
        const platform::DialogResult result = shell.RunDialog(request);
        request.controls = result.controls;
        if (IsKeypadKey(result.button)) {
            SetSiteDialogValue(request, field, std::string(Cut(TextKeypad(result.Value(field), result.button), most)));
            request.focus = std::string(field);
            continue;
        }
        if (result.button != ed::kOk) return {};
        const std::string value(Cut(result.Value(field), most));
        const char* refusal = check(value);
        if (refusal == nullptr) return value;
        Refuse(shell, refusal, sd::kCaption);
        if (!guard.MayReopen(result)) {
            diagnostics.WriteMaintLog(request.name + " closed after repeated refused entries");
            return {};
        }
    }
}

platform::DialogRequest SiteKeypadRequest(const char* name, platform::DialogControl field) {
    platform::DialogRequest request;
    request.name = name;
    request.controls = {std::move(field)};
    request.buttons = kSiteKeypadButtons;
    request.closeButton = ed::kCancel;
    request.focus = request.controls.front().label;
    return request;
}

}  // namespace

void SiteEntryDialogs::ManualVehicle() {
    core::FunctionTrace trace(parts_.diagnostics, "SiteManualVehicleEntry");
    core::Settings& settings = parts_.store.GetSettings();
    std::vector<std::string> initials;
    for (int i = 0; i < kSiteMemorizedInitials; ++i) {
        std::string initial = settings.Memorized().GetInitialMemorized(i);
        if (initial.empty()) break;
        initials.push_back(std::move(initial));
    }
    platform::DialogRequest request;
    request.name = sd::kVehicleEntry;
    platform::DialogControl initial{ed::kInitial, Kind::List,
                                    std::string(core::TextOf(settings.GetSetupRecord().DefaultInitials)), initials};
    initial.editable = true;
    initial.maxLength = static_cast<int>(kInitialLength);
    platform::DialogControl number{ed::kNumber, Kind::Text, "", {}};
    number.maxLength = static_cast<int>(kNumberLength);
    request.controls = {initial, number};
    request.buttons = kSiteKeypadButtons;
    request.closeButton = ed::kCancel;
    request.focus = ed::kNumber;

    DialogReopenGuard guard;
    for (;;) {
        const platform::DialogResult result = parts_.shell.RunDialog(request);
        request.controls = result.controls;
        if (IsKeypadKey(result.button)) {
            SetSiteDialogValue(request, ed::kNumber, TextKeypad(result.Value(ed::kNumber), result.button));
            request.focus = ed::kNumber;
            continue;
        }
        if (result.button != ed::kOk) return;
        const std::string typedInitial = EntryInitial(Cut(result.Value(ed::kInitial), kInitialLength));
        const std::string typedNumber(Cut(result.Value(ed::kNumber), kNumberLength));
        const char* refusal = nullptr;
        if (!IsLegalInitial(typedInitial)) {
            refusal = "Illegal vehicle initial.";
            request.focus = ed::kInitial;
        } else if (!IsLegalNumber(typedNumber)) {
            refusal = "Illegal vehicle number.";
            request.focus = ed::kNumber;
        }
        if (refusal == nullptr) {
            const core::SaveBatch batch(parts_.store.GetStoreFiles());
            settings.Memorized().AddMemorizedInitial(typedInitial);
            parts_.store.GetStoreFiles().SaveOptionFile();  // the memorized initials
            const int group =
                parts_.entry.CustomerCode() == sites::kFuelCraneEdition ? tags::kGroupLocomotive : tags::kGroupRailcar;
            parts_.entry.ChooseManualVehicle(typedInitial, typedNumber, group);
            return;
        }
        Refuse(parts_.shell, refusal, sd::kCaption);
        if (!guard.MayReopen(result)) {
            parts_.diagnostics.WriteMaintLog(std::string(sd::kVehicleEntry) + " closed after repeated refused entries");
            return;
        }
    }
}

void SiteEntryDialogs::ManualSite() {
    if (parts_.entry.CustomerCode() == sites::kValveEdition) {
        TypeValve();
    } else {
        ChooseFromList();
    }
}

void SiteEntryDialogs::ChooseFromList() {
    core::FunctionTrace trace(parts_.diagnostics, "SiteManualSiteEntry");
    const int code = parts_.entry.CustomerCode();
    const bool station = code == sites::kStationEdition;
    const char* label = station ? sd::kStation : code == sites::kFuelCraneEdition ? sd::kCrane : sd::kBay;
    const char* refusal = station ? "No station selected." : "No bay selected.";
    std::vector<std::string> names;
    const int count = parts_.entry.Tables().SiteCount(code);
    for (int i = 0; i < count; ++i) names.emplace_back(parts_.entry.Tables().SiteName(code, i));
    platform::DialogRequest request;
    request.name = station ? sd::kStationEntry : code == sites::kFuelCraneEdition ? sd::kCraneEntry : sd::kBayEntry;
    platform::DialogControl list{label, Kind::List, "", names};
    list.listBox = true;
    request.controls = {list};
    request.buttons = {ed::kOk, ed::kCancel};
    request.closeButton = ed::kCancel;
    DialogReopenGuard guard;
    for (;;) {
        const platform::DialogResult result = parts_.shell.RunDialog(request);
        request.controls = result.controls;
        if (result.button != ed::kOk) return;
        const int chosen = parts_.entry.Tables().FindSite(code, result.Value(label));
        if (chosen >= 0 && parts_.entry.ChooseSite(chosen)) return;
        Refuse(parts_.shell, refusal, sd::kCaption);
        if (!guard.MayReopen(result)) return;
    }
}

void SiteEntryDialogs::TypeValve() {
    core::FunctionTrace trace(parts_.diagnostics, "SiteManualValveEntry");
    platform::DialogControl field{sd::kValve, Kind::Text, "", {}};
    field.maxLength = static_cast<int>(kValveLength);
    const core::TrackTables& tracks = parts_.store.GetTracks();
    int track = -1;
    const std::string valve =
        RunSiteKeypadDialog(parts_.shell, parts_.diagnostics, SiteKeypadRequest(sd::kValveEntry, field), sd::kValve,
                            kValveLength, [&](const std::string& value) -> const char* {
                                track = value.empty() ? -1 : tracks.FindTrackIndex(value);
                                return track < 0 ? "Illegal valve number." : nullptr;
                            });
    // The keypad took only the name of a track in use, which is what the entry accepts.
    if (!valve.empty() && track >= 0) (void)parts_.entry.ChooseSite(track);
}

void SiteEntryDialogs::ManualGallons() {
    core::FunctionTrace trace(parts_.diagnostics, "SiteManualGallonsEntry");
    platform::DialogControl field{sd::kGallons, Kind::Text, "", {}};
    field.maxLength = static_cast<int>(kGallonDigits);
    const std::string gallons = RunSiteKeypadDialog(
        parts_.shell, parts_.diagnostics, SiteKeypadRequest(sd::kGallonsEntry, field), sd::kGallons, kGallonDigits,
        [](const std::string& value) -> const char* { return IsLegalNumber(value) ? nullptr : "Illegal gallons."; });
    // The keypad took only a legal number of at most kGallonDigits digits, which is what the entry accepts.
    if (!gallons.empty()) (void)parts_.entry.SetGallons(gallons);
}

}  // namespace ui
