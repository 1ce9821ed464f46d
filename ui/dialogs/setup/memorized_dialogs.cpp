#include "ui/dialogs/setup/memorized_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/saves/store_files.h"
#include "core/text/text_helpers.h"
#include "ui/dialogs/setup/entry_checks.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

constexpr char kFields[] = "Fields";
constexpr char kEntries[] = "Entries";
constexpr char kData[] = "Data";
constexpr int kUserFields = 7;

// One memorized list: the initials, maintenance list 0-1, or user list 0-6.
struct MemorizedField {
    // Decides which family of Settings calls serves the list.
    core::MemorizedListKind kind;
    // Counts from 0 within its kind. The initials have a single list, so the calls for them leave
    // this out.
    int list;
    // Shown to the clerk, and also the text by which the outer dialog finds the chosen field
    // again.
    std::string name;
};

std::vector<MemorizedField> MemorizedFields(const core::Settings& settings) {
    std::vector<MemorizedField> fields = {{core::MemorizedListKind::Initials, 0, "Vehicle Initials"},
                                          {core::MemorizedListKind::Maint, 0, "Maintenance 1"},
                                          {core::MemorizedListKind::Maint, 1, "Maintenance 2"}};
    for (int i = 0; i < kUserFields; ++i) {
        std::string name = settings.GetUserName(i);
        // A name made of blanks counts as unnamed, as it would leave an unreadable row. Index 2
        // then shows as "User 3", while the stored index stays 2.
        if (Trimmed(name).empty()) name = "User " + std::to_string(i + 1);
        fields.push_back({core::MemorizedListKind::User, i, std::move(name)});
    }
    return fields;
}

std::string Entry(const core::Settings& settings, const MemorizedField& field, int entry) {
    switch (field.kind) {
        case core::MemorizedListKind::Initials:
            return settings.Memorized().GetInitialMemorized(entry);
        case core::MemorizedListKind::Maint:
            return settings.Memorized().GetMaintMemorized(field.list, entry);
        case core::MemorizedListKind::User:
            break;
    }
    return settings.Memorized().GetUserMemorized(field.list, entry);
}

// The list's entries in their stored order (kept sorted, the empty ones last).
std::vector<std::string> Entries(const core::Settings& settings, const MemorizedField& field) {
    std::vector<std::string> entries;
    for (int i = 0; i < core::kMemorizedListEntries; ++i) {
        std::string text = Entry(settings, field, i);
        // Stops at the first empty entry, which relies on the empty ones being last. It also keeps
        // a row's place in the vector equal to its stored index, which DeleteEntry needs; skipping
        // over gaps would shift the later rows.
        if (text.empty()) break;
        entries.push_back(std::move(text));
    }
    return entries;
}

void AddEntry(core::Settings& settings, const MemorizedField& field, const std::string& text) {
    switch (field.kind) {
        case core::MemorizedListKind::Initials:
            return settings.Memorized().AddMemorizedInitial(text);
        case core::MemorizedListKind::Maint:
            return settings.Memorized().AddMemorizedMaint(field.list, text);
        case core::MemorizedListKind::User:
            return settings.Memorized().AddMemorizedUser(field.list, text);
    }
}

void DeleteEntry(core::Settings& settings, const MemorizedField& field, int entry) {
    switch (field.kind) {
        case core::MemorizedListKind::Initials:
            return settings.Memorized().DeleteMemorizedInitial(entry);
        case core::MemorizedListKind::Maint:
            return settings.Memorized().DeleteMemorizedMaint(field.list, entry);
        case core::MemorizedListKind::User:
            return settings.Memorized().DeleteMemorizedUser(field.list, entry);
    }
}

// "Add Memorized Data": the new entry, past the setup lock and its checks; empty when closed.
std::string AskNewEntry(const SavedSetupParts& parts, const MemorizedField& field) {
    const int length =
        field.kind == core::MemorizedListKind::Initials ? core::kInitialTextSize - 1 : core::kMemorizedTextSize - 1;
    platform::DialogRequest request;
    request.name = "Add Memorized Data";
    request.controls = {Heading("Field", field.name), TextField(kData, "", length)};
    request.buttons = {kOk, kCancel};
    const bool initials = field.kind == core::MemorizedListKind::Initials;
    // Initials are kept as the vehicles hold them: upper case, blank-filled to 4.
    const auto entered = [&](const platform::DialogResult& r) {
        std::string text(Trimmed(FieldText(r, kData)));
        if (initials && !text.empty()) core::PadInitial(text);
        return text;
    };
    SetupForm form(parts.shell, parts.settings, request);
    const platform::DialogResult result = form.Run([&](const platform::DialogResult& r) -> std::optional<Refusal> {
        const std::string text = entered(r);
        if (text.empty()) return Refusal{"Information was not entered in the data field.", "Add Memorized Data"};
        // The list offers its initials to the other dialogs, which take only legal ones.
        if (initials && core::IsValidInitial(text) != 1)
            return Refusal{"Illegal vehicle initial.", "Add Memorized Data"};
        return std::nullopt;
    });
    if (result.button != kOk) return {};
    return entered(result);
}

void MemorizedEntriesDialog(const SavedSetupParts& parts, const MemorizedField& field) {
    core::Settings& settings = parts.settings;
    std::string selected;
    for (;;) {
        const std::vector<std::string> entries = Entries(settings, field);
        if (std::find(entries.begin(), entries.end(), selected) == entries.end()) selected.clear();
        platform::DialogRequest request;
        request.name = "Memorized Fields Data";
        request.controls = {Heading("Field", field.name), ChoiceList(kEntries, selected, entries)};
        request.buttons = {"Add", "Delete", kFinish};
        request.defaultButton = 2;
        const platform::DialogResult result = parts.shell.RunDialog(request);
        selected = result.Value(kEntries);
        if (result.button == "Add") {
            const std::string added = AskNewEntry(parts, field);
            if (added.empty()) continue;
            AddEntry(settings, field, added);
            parts.storeFiles.SaveOptionFile();
            selected = added;
        } else if (result.button == "Delete") {
            const auto at = std::find(entries.begin(), entries.end(), selected);
            if (selected.empty() || at == entries.end()) {
                ShowError(parts.shell, "You must select memorized item to delete.", "Memorized Field Delete");
                continue;
            }
            if (!SetupUnlocked(parts.shell, settings)) continue;
            DeleteEntry(settings, field, static_cast<int>(at - entries.begin()));
            parts.storeFiles.SaveOptionFile();
            selected.clear();
        } else {
            return;  // Finish, or the window closed
        }
    }
}

}  // namespace

void MemorizedDataDialog(const SavedSetupParts& parts) {
    std::string selected;
    for (;;) {
        const std::vector<MemorizedField> fields = MemorizedFields(parts.settings);
        std::vector<std::string> names;
        for (const MemorizedField& field : fields) names.push_back(field.name);
        platform::DialogRequest request;
        request.name = "Memorized Field Select";
        request.controls = {ChoiceList(kFields, selected, names)};
        request.buttons = {"Select", kFinish};
        request.defaultButton = 1;
        const platform::DialogResult result = parts.shell.RunDialog(request);
        if (result.button != "Select") return;
        selected = result.Value(kFields);
        const auto chosen = std::find(names.begin(), names.end(), selected);
        // Nothing chosen: the list stays up for a choice.
        if (chosen != names.end())
            MemorizedEntriesDialog(parts, fields[static_cast<std::size_t>(chosen - names.begin())]);
    }
}

}  // namespace ui::setup
