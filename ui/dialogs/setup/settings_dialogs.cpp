#include "ui/dialogs/setup/settings_dialogs.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/records/track_records.h"
#include "core/store/store.h"
#include "core/text/text_helpers.h"
#include "ui/dialogs/setup/entry_checks.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

std::string Text(std::string_view text) { return std::string(text); }

}  // namespace

void ContactInformationDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    const core::ContactInformation stored = settings.GetContactInformation();
    platform::DialogRequest request;
    request.name = "Contact Information";
    request.controls = {TextField("Company", Text(core::TextOf(stored.company)), 40),
                        TextField("Location", Text(core::TextOf(stored.location)), 40),
                        TextField("Contact", Text(core::TextOf(stored.contact)), 40),
                        TextField("Telephone", Text(core::TextOf(stored.telephone)), 20),
                        TextField("Fax", Text(core::TextOf(stored.fax)), 20),
                        TextField("Email", Text(core::TextOf(stored.email)), 40)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) return;
    core::ContactInformation contact = settings.GetContactInformation();
    core::SetText(contact.company, FieldText(result, "Company").c_str());
    core::SetText(contact.location, FieldText(result, "Location").c_str());
    core::SetText(contact.contact, FieldText(result, "Contact").c_str());
    core::SetText(contact.telephone, FieldText(result, "Telephone").c_str());
    core::SetText(contact.fax, FieldText(result, "Fax").c_str());
    core::SetText(contact.email, FieldText(result, "Email").c_str());
    settings.UpdateContactInformation(contact);
}

void DefaultValuesDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    const core::SetupRecord stored = settings.GetSetupRecord();
    std::vector<std::string> initials;
    for (int i = 0; i < core::kMemorizedListEntries; ++i) {
        std::string entry = settings.Memorized().GetInitialMemorized(i);
        if (!entry.empty()) initials.push_back(std::move(entry));
    }
    // The orientations in the order the device lists them.
    const std::vector<std::string> orientations = {"North - South", "South - North", "East - West", "West - East"};
    std::string orientation = Text(core::TextOf(stored.DefaultOrientation));
    if (orientation.empty()) orientation = core::OrientationText(core::kWestEast);

    platform::DialogRequest request;
    request.name = "Default Values";
    platform::DialogControl initialsList =
        ChoiceList("Vehicle Initials", Text(core::TextOf(stored.DefaultInitials)), initials);
    initialsList.editable = true;
    initialsList.maxLength = core::kInitialTextSize - 1;
    request.controls = {initialsList, ChoiceList("Track Orientation", orientation, orientations)};
    request.buttons = {kOk, kCancel};

    const auto entered = [](const platform::DialogResult& result) {
        std::string text = result.Value("Vehicle Initials");
        if (text.size() > static_cast<std::size_t>(core::kInitialTextSize - 1)) text.resize(core::kInitialTextSize - 1);
        core::PadInitial(text);
        return text;
    };
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run([&](const platform::DialogResult& r) -> std::optional<Refusal> {
        return Refused(core::CheckDefaultInitials(entered(r)));
    });
    if (result.button != kOk) return;
    core::SetupRecord setup = settings.GetSetupRecord();
    core::SetText(setup.DefaultInitials, entered(result).c_str());
    std::string chosen = result.Value("Track Orientation");
    // Only the four texts are stored; anything else reads as North - South, as the orientation rule has it.
    core::SetText(setup.DefaultOrientation,
                  std::string(core::OrientationText(core::OrientationFromText(chosen))).c_str());
    settings.UpdateSetupRecord(setup);
}

void ReaderIdentifierDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    platform::DialogRequest request;
    request.name = "Handheld Reader Identifier";
    request.controls = {TextField("Reader Identifier", Text(core::TextOf(settings.GetSetupRecord().ReaderIdentifier)),
                                  sizeof(core::SetupRecord{}.ReaderIdentifier) - 1)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) return;
    core::SetupRecord setup = settings.GetSetupRecord();
    core::SetText(setup.ReaderIdentifier, FieldText(result, "Reader Identifier").c_str());
    settings.UpdateSetupRecord(setup);
}

void UserFieldNamesDialog(const SetupFileParts& parts) {
    core::Store& store = parts.store;
    core::Settings& settings = store.GetSettings();
    constexpr int kNamedFields = 7;  // User 1 to User 7; Status and Consist keep their names
    platform::DialogRequest request;
    request.name = "User Field Name Setup";
    char label[24];
    for (int field = 0; field < kNamedFields; ++field) {
        std::snprintf(label, sizeof label, "User Field %d", field + 1);
        request.controls.push_back(TextField(label, settings.GetUserName(field), core::kMemorizedTextSize - 1));
    }
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) {
        // Closing the dialog is also how the device takes a setup file the PC has just placed.
        if (!settings.Lock().SetupLocked()) (void)store.LoadSetupFromPc();  // no message: a missing file is the rule
        return;
    }
    core::SaveBatch batch(store.GetStoreFiles());  // seven names, one write of the settings file
    for (int field = 0; field < kNamedFields; ++field) {
        std::snprintf(label, sizeof label, "User Field %d", field + 1);
        settings.UpdateUserName(field, FieldText(result, label));
    }
}

void OemFolderDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    const core::SetupRecord stored = settings.GetSetupRecord();
    constexpr int kFolderLength = sizeof(core::SetupRecord{}.OemTransmitFolder) - 1;
    platform::DialogRequest request;
    request.name = "OEM Folder Setup";
    request.controls = {TextField("Transmit Folder", Text(core::TextOf(stored.OemTransmitFolder)), kFolderLength),
                        TextField("Status Folder", Text(core::TextOf(stored.OemStatusFolder)), kFolderLength)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) return;
    core::SetupRecord setup = settings.GetSetupRecord();
    core::SetText(setup.OemTransmitFolder, FieldText(result, "Transmit Folder").c_str());
    core::SetText(setup.OemStatusFolder, FieldText(result, "Status Folder").c_str());
    settings.UpdateSetupRecord(setup);
}

}  // namespace ui::setup
