#include "core/records/record_layout.h"
#include "ui/screens/screen_parts.h"
#include "ui/screens/screen_text.h"

namespace ui::screens {

namespace {

// The maker's notice and contact lines.
constexpr const char* kNoticeLines[] = {"Copyright (c) Vantrel Systems", "All rights reserved"};
constexpr const char* kContactLines[] = {"Vantrel Systems Inc.", "Phone: 1-800-555-0142", "support@vantrel.example"};

}  // namespace

void About(const ScreenSources& s, ScreenWriter& out) {
    out.Band("Vantrel", 0, 44, TextStyle{60, true, true, Ink::Blue});
    out.Band("Portable AEI Reader", 44, 64, Black(22, Weight::Bold));

    const VehicleReaderView& reader = s.vehicleReader;
    if (!reader.enabled) {
        out.Band("Vehicle Reader Disabled", 66, 84, Black(20, Weight::Bold));
    } else if (reader.linkState == kVehicleReaderLinkUp) {
        out.Band("Vehicle Reader: OK", 66, 84, Black(20, Weight::Bold));
    } else if (reader.portFailed) {
        out.Band("VEH Reader: No Bluetooth", 66, 84, Red(20, Weight::Bold));
    } else {
        out.Band("VEH Reader: No Comm", 66, 84, Red(20, Weight::Bold));
    }

    const core::SetupRecord setup = s.settings.GetSetupRecord();
    out.Next("Version " + std::string(Cut(core::TextOf(s.options.ProgramVersion), 21)), 18, Black(18));
    out.Next("Serial#: " + std::string(Cut(core::TextOf(setup.UnitSerialNumber), 51)), 18, Black(18));
    out.Next("Customer: " + std::string(Cut(core::TextOf(s.options.CustomerVersionName), 51)), 18, Black(18));
    for (const char* line : kNoticeLines) out.Next(line, 17, Black(16));
    for (const char* line : kContactLines) out.Next(line, 17, Black(16));
    out.MenuButton(20, 150);
}

}  // namespace ui::screens
