#pragma once

#include <array>
#include <string>
#include <vector>

#include "inventory/inventory_context.h"

namespace inventory {

inline constexpr int kPromptDataButtons = 8;

// Field numbers of the prompts: 1 Maint 1, 2 Maint 2, 3-9 User 1-7, 10 Status, 11 Consist (a field's
// number is its vehicle record field index plus 1).
inline constexpr int kPromptFieldCount = 11;
// The fixed order in which the fields are walked.
inline constexpr std::array<int, kPromptFieldCount> kPromptFieldOrder = {1, 2, 10, 11, 3, 4, 5, 6, 7, 8, 9};

struct FieldPromptSwitches {
    bool promptAfterRead = false;  // asked for after each vehicle tag read
    bool showOnScreen = false;     // an extra line on the tag screen
    bool promptRequired = false;   // the prompt has no Cancel button
};

// Set at every start from the customer code, never saved: all off; customer code 2 prompts and shows
// User 1 and User 2; customer code 6 prompts and shows User 2 and User 3, User 2 required.
struct FieldPromptSettings {
    std::array<FieldPromptSwitches, kPromptFieldCount + 1> field{};  // indexed by field number; 0 unused

    static FieldPromptSettings ForCustomerCode(int customerCode);
};

// The after-read field prompts: after a vehicle tag read, one prompt (InventoryForms::AskFieldValue) per
// prompted field, offering the field's first memorized values; the value chosen is stored in the displayed
// vehicle's stored record, no choice leaves the field. A prompt without any memorized value to offer is
// skipped: a required prompt would otherwise have nothing to choose. User-interface thread only.
class AfterReadPrompts {
  public:
    explicit AfterReadPrompts(InventoryContext& context);

    const FieldPromptSettings& Settings() const { return settings_; }

    void RunAfterReadPrompts();

    // The values offered for a field: its memorized list from the first entry, up to the first empty one,
    // at most 8.
    std::vector<std::string> PromptValues(int field) const;
    // "Maint1"/"Maint2" or the user field name.
    std::string PromptFieldName(int field) const;

  private:
    // One prompt; true when a value was stored.
    bool Prompt(int vehicle, int field);

    InventoryContext& context_;
    const FieldPromptSettings settings_;
};

}  // namespace inventory
