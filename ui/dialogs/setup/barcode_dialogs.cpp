#include "ui/dialogs/setup/barcode_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "ui/dialogs/setup/entry_checks.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

constexpr char kEnable[] = "Enable Barcode Translations";
constexpr char kStartCode[] = "Default Start Code";
constexpr char kField[] = "Default Barcode Field";
constexpr char kCodes[] = "Codes";
constexpr char kCode[] = "Code";
constexpr char kText[] = "Text";
constexpr char kTextCaption[] = "Barcode Text";
constexpr char kEditCaption[] = "Barcode Add/Edit";
constexpr int kCodeLength = 5;
constexpr int kTextLength = 20;

// The fields a barcode may fill, by their numbers of the user field names (9 and 10 the maintenance fields).
struct BarcodeField {
    int number;
    std::string name;
};

// Pairs each field number with the name shown for it, so the setup dialog can list names and still
// store a number. The maintenance fields come first, which makes "Maint 1" the fallback choice
// there.
std::vector<BarcodeField> BarcodeFields(const core::Settings& settings) {
    std::vector<BarcodeField> fields = {{9, "Maint 1"}, {10, "Maint 2"}};
    for (int i = 0; i < 7; ++i) {
        std::string name = settings.GetUserName(i);
        // A name that is empty or only blanks would give an unreadable choice, so a numbered one
        // stands in: field 2 without a name is listed as "User 3".
        if (Trimmed(name).empty()) name = "User " + std::to_string(i + 1);
        fields.push_back({i, std::move(name)});
    }
    return fields;
}

// How an entry is listed: its code, two blanks, its text. The code leads, so a chosen line names its entry.
std::string ListLine(const core::BarcodeTextRecord& entry) {
    return std::to_string(entry.code) + "  " + std::string(core::TextOf(entry.text));
}

// A record together with its place in the table. Sorting by code loses the table order, and
// updates need the index.
struct ListedEntry {
    int index;
    core::BarcodeTextRecord record;
};

std::vector<ListedEntry> InUseEntries(const core::Settings& settings) {
    std::vector<ListedEntry> entries;
    for (int i = 0; i < core::kBarcodeTextCount; ++i) {
        const core::BarcodeTextRecord r = settings.Barcodes().GetBarCodeText(i);
        if (r.inUse == 1) entries.push_back({i, r});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ListedEntry& a, const ListedEntry& b) { return a.record.code < b.record.code; });
    return entries;
}

// The entry of the table that a chosen line shows, -1 if none.
int ChosenEntry(const std::vector<ListedEntry>& entries, const std::string& line) {
    // Works only while the shown lines come from ListLine too, since the whole line is compared.
    // An empty line, as when nothing is chosen, matches no entry.
    for (const ListedEntry& e : entries) {
        if (ListLine(e.record) == line) return e.index;
    }
    return -1;
}

// "Barcode Add/Edit" for table entry `index` (-1 a new entry); true when an entry was stored.
bool EditBarcodeText(const SetupParts& parts, int index) {
    core::Settings& settings = parts.settings;
    core::BarcodeTextRecord stored{};
    if (index >= 0) stored = settings.Barcodes().GetBarCodeText(index);
    platform::DialogRequest request;
    request.name = "Barcode Add/Edit";
    request.controls = {TextField(kCode, index >= 0 ? std::to_string(stored.code) : "", kCodeLength),
                        TextField(kText, index >= 0 ? std::string(core::TextOf(stored.text)) : "", kTextLength)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run([&](const platform::DialogResult& r) -> std::optional<Refusal> {
        const std::string code(Trimmed(FieldText(r, kCode)));
        if (code.empty()) return Refusal{"Code was not entered in Code field.", kEditCaption};
        if (!DigitsValue(code)) return Refusal{"Code must be all digits.", kEditCaption};
        const int owner = settings.Barcodes().FindBarCodeText(code);
        if (owner != -1 && owner != index) return Refusal{"Code already exists.", kEditCaption};
        if (Trimmed(FieldText(r, kText)).empty())
            return Refusal{"No text was entered in the Text field.", kEditCaption};
        if (index < 0 && settings.Barcodes().FindFreeBarCodeText() == -1) {
            return Refusal{
                "Cannot add another barcode text entry.  The maximum number has been entered.  Delete one entry to "
                "add another.",
                kEditCaption};
        }
        return std::nullopt;
    });
    if (result.button != kOk) return false;
    const int target = index >= 0 ? index : settings.Barcodes().FindFreeBarCodeText();
    if (target < 0) return false;
    core::BarcodeTextRecord entry{};
    entry.inUse = 1;
    entry.code = *DigitsValue(FieldText(result, kCode));
    core::SetText(entry.text, FieldText(result, kText).c_str());
    settings.Barcodes().UpdateBarCodeText(target, entry);
    return true;
}

}  // namespace

void BarcodeSetupDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    const core::BarcodeSetupRecord stored = settings.GetBarcodeSetupData();
    const std::vector<BarcodeField> fields = BarcodeFields(settings);
    std::vector<std::string> names;
    std::string field = fields.front().name;
    for (const BarcodeField& f : fields) {
        names.push_back(f.name);
        if (f.number == stored.defaultBarcodeField) field = f.name;
    }
    char startCode[16];
    std::snprintf(startCode, sizeof startCode, "%02d", static_cast<int>(stored.defaultStartCode));
    platform::DialogRequest request;
    request.name = "Barcode Setup";
    request.controls = {CheckBox(kEnable, stored.translations == 1), TextField(kStartCode, startCode, 2),
                        ChoiceList(kField, field, names)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run([](const platform::DialogResult& r) -> std::optional<Refusal> {
        return Refused(core::CheckBarcodeStartCode(FieldText(r, kStartCode)));
    });
    if (result.button != kOk) return;
    core::BarcodeSetupRecord setup = settings.GetBarcodeSetupData();
    setup.translations = Checked(result, kEnable) ? 1 : 0;
    setup.defaultStartCode = *DigitsValue(FieldText(result, kStartCode));
    const std::string chosen = result.Value(kField);
    for (const BarcodeField& f : fields) {
        if (f.name == chosen) setup.defaultBarcodeField = static_cast<std::uint8_t>(f.number);
    }
    settings.UpdateBarcodeSetupData(setup);
}

void BarcodeTextDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    platform::Shell& shell = parts.shell;
    std::string selected;
    for (;;) {
        const std::vector<ListedEntry> entries = InUseEntries(settings);
        std::vector<std::string> lines;
        for (const ListedEntry& e : entries) lines.push_back(ListLine(e.record));
        if (std::find(lines.begin(), lines.end(), selected) == lines.end()) selected.clear();
        platform::DialogRequest request;
        request.name = "Barcode Text Translation";
        request.controls = {ChoiceList(kCodes, selected, lines)};
        request.buttons = {"Add", "Edit", "Delete", kFinish};
        request.defaultButton = 3;
        const platform::DialogResult result = shell.RunDialog(request);
        selected = result.Value(kCodes);
        const int chosen = ChosenEntry(entries, selected);
        if (result.button == "Add") {
            (void)EditBarcodeText(parts, -1);  // the list is read afresh either way
        } else if (result.button == "Edit") {
            if (chosen == -1) {
                ShowError(shell, "You must select a code to edit.", kTextCaption);
                continue;
            }
            if (EditBarcodeText(parts, chosen)) selected = ListLine(settings.Barcodes().GetBarCodeText(chosen));
        } else if (result.button == "Delete") {
            if (chosen == -1) {
                ShowError(shell, "You must select a code to delete.", kTextCaption);
                continue;
            }
            if (!SetupUnlocked(shell, settings)) continue;
            core::BarcodeTextRecord cleared{};
            cleared.code = -1;
            settings.Barcodes().UpdateBarCodeText(chosen, cleared);
        } else {
            return;  // Finish, or the window closed
        }
    }
}

}  // namespace ui::setup
