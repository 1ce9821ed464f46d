/*
 * Maps the box enums to button names and gives dialogs their lookups, along with the
 * newline-separated text form in which one string value carries several chosen entries.
 */
#include "platform/shell.h"

namespace platform {

std::string_view BoxResultName(BoxResult result) {
    switch (result) {
        case BoxResult::Ok:
            return "OK";
        case BoxResult::Cancel:
            return "Cancel";
        case BoxResult::Retry:
            return "Retry";
        case BoxResult::Yes:
            return "Yes";
        case BoxResult::No:
            return "No";
    }
    return "OK";
}

std::string_view BoxButtonsName(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok:
            return "OK";
        case BoxButtons::OkCancel:
            return "OK,Cancel";
        case BoxButtons::YesNo:
            return "Yes,No";
        case BoxButtons::YesNoCancel:
            return "Yes,No,Cancel";
        case BoxButtons::RetryCancel:
            return "Retry,Cancel";
    }
    return "OK";
}

// Empty pieces are dropped: "a\n\nb\n" gives {"a", "b"}, and an empty value gives no entries.
std::vector<std::string> DialogControl::SplitChoices(std::string_view value) {
    std::vector<std::string> chosen;
    while (!value.empty()) {
        const std::size_t end = value.find('\n');
        if (end != 0) chosen.emplace_back(value.substr(0, end));
        // The last entry has no '\n' after it. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return chosen;
}

// An entry that itself holds a '\n' comes back from SplitChoices as several.
std::string DialogControl::JoinChoices(const std::vector<std::string>& chosen) {
    std::string value;
    for (const std::string& entry : chosen) {
        if (!value.empty()) value += '\n';
        value += entry;
    }
    return value;
}

std::string DialogRequest::DefaultButton() const {
    if (buttons.empty()) return "OK";
    // With two buttons only index 1 is used here; 0, -1 and 2 all fall through to the first.
    if (defaultButton > 0 && static_cast<std::size_t>(defaultButton) < buttons.size()) return buttons[defaultButton];
    return buttons.front();
}

std::string DialogResult::Value(std::string_view label) const {
    for (const DialogControl& control : controls) {
        if (control.label == label) return control.value;
    }
    return {};
}

}  // namespace platform
