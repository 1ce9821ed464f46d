#include "inventory/after_read_prompts.h"

#include <cstdio>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "tags/vehicle_record_identity.h"

namespace inventory {

namespace {

constexpr int kButtonsEdition = 2;
constexpr int kYesNoEdition = 6;

constexpr int FieldIndex(int field) { return field - 1; }
constexpr int kUser2 = 4;
constexpr int kUser3 = 5;
constexpr int kUser4 = 6;
constexpr int kUser5 = 7;
constexpr int kUser6 = 8;
constexpr int kMaint1 = 1;
constexpr int kMaint2 = 2;
constexpr int kConsist = 11;
bool InTable(int index) { return index >= 0 && index < core::kRailVehicleCount; }

}  // namespace

FieldPromptSettings FieldPromptSettings::ForCustomerCode(int customerCode) {
    FieldPromptSettings s;
    if (customerCode == kButtonsEdition) {
        for (int field : {3, 4}) s.field[field] = {true, true, false};
    } else if (customerCode == kYesNoEdition) {
        s.field[kUser2] = {true, true, true};
        s.field[kUser3] = {true, true, false};
    }
    return s;
}

// The prompt switches are worked out once, here, so the options must already hold the customer
// code when this object is made. RunAfterReadPrompts reads the code itself anew on each run.
AfterReadPrompts::AfterReadPrompts(InventoryContext& context)
    : context_(context),
      settings_(FieldPromptSettings::ForCustomerCode(context.settings.GetOptionsRecord().CustomerCode)) {}

std::vector<std::string> AfterReadPrompts::PromptValues(int field) const {
    std::vector<std::string> values;
    for (int entry = 0; entry < core::kMemorizedListEntries && static_cast<int>(values.size()) < kPromptDataButtons;
         ++entry) {
        std::string value;
        if (field == kMaint1 || field == kMaint2) {
            value = context_.settings.Memorized().GetMaintMemorized(field - kMaint1, entry);
        } else if (field >= 3 && field <= kConsist) {
            // User 1-7 are lists 0-6, Status 7, Consist 8.
            value = context_.settings.Memorized().GetUserMemorized(field - 3, entry);
        }
        if (value.empty()) break;
        values.push_back(value);
    }
    return values;
}

std::string AfterReadPrompts::PromptFieldName(int field) const {
    if (field == kMaint1) return "Maint1";
    if (field == kMaint2) return "Maint2";
    return context_.settings.GetUserName(field - 3);
}

bool AfterReadPrompts::Prompt(int vehicle, int field) {
    FieldPrompt prompt;
    prompt.values = PromptValues(field);
    if (prompt.values.empty()) return false;

    const core::RailVehicleRecord record = context_.vehicles.GetRailCarData(vehicle);
    prompt.vehicleId = tags::GetCarID(context_.formats, context_.diagnostics, record);
    if (prompt.vehicleId.size() > 10) prompt.vehicleId.resize(10);
    prompt.fieldName = PromptFieldName(field);
    prompt.required = settings_.field[field].promptRequired;

    const std::optional<std::size_t> chosen = context_.forms.AskFieldValue(prompt);
    if (!chosen || *chosen >= prompt.values.size()) return false;
    core::RailVehicleRecord stored = context_.vehicles.GetRailCarData(vehicle);
    core::SetText(stored.fields[FieldIndex(field)], prompt.values[*chosen].c_str());
    context_.vehicles.UpdateRailCarData(vehicle, stored);
    return true;
}

void AfterReadPrompts::RunAfterReadPrompts() {
    core::FunctionTrace trace(context_.diagnostics, "RunAfterReadPrompts");
    const int vehicle = context_.vehicles.Displayed().GetDisplayedVehicle().ownIndex;
    if (!InTable(vehicle) || context_.vehicles.GetRailCarData(vehicle).inUse != 1) return;
    const int customerCode = context_.settings.GetOptionsRecord().CustomerCode;
    bool stored = false;

    if (customerCode == kYesNoEdition) {
        const std::pair<int, const char*> defaults[] = {
            {kUser2, "Yes"}, {kUser4, "No"}, {kUser5, "No"}, {kUser6, "No"}};
        for (const auto& [field, value] : defaults) {
            core::RailVehicleRecord record = context_.vehicles.GetRailCarData(vehicle);
            if (record.fields[FieldIndex(field)][0] != '\0') continue;
            core::SetText(record.fields[FieldIndex(field)], value);
            context_.vehicles.UpdateRailCarData(vehicle, record);
            stored = true;
        }
    }

    for (const int field : kPromptFieldOrder) {
        if (!settings_.field[field].promptAfterRead) continue;
        if (customerCode == kYesNoEdition && field == kUser3) {
            const core::RailVehicleRecord record = context_.vehicles.GetRailCarData(vehicle);
            if (core::TextOf(record.fields[FieldIndex(kUser2)]) == "Yes") break;
        }
        stored = Prompt(vehicle, field) || stored;
    }

    // The main screen shows the vehicle as now stored.
    if (stored) context_.vehicles.Displayed().SetDisplayedVehicle(context_.vehicles.GetRailCarData(vehicle), false);
    context_.shell.Repaint();
}

}  // namespace inventory
