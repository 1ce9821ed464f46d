#include "core/settings/editions.h"

#include <charconv>
#include <cstdint>

#include "core/records/record_layout.h"

namespace core {

namespace {

constexpr EditionInfo kEditions[] = {
    {1, "Generic"},   // the normal track-inventory program
    {2, "Prompt"},    // User 1 and User 2 prompted after each read
    {3, "SplitID"},   // spreadsheet with initial and number in two columns
    {4, "DWQX"},      // tag-log edition: serial and reader in the tag log, "Send DWQX Tag Log"
    {5, "Backgnd"},   // the window is not brought to the front by reads
    {6, "Loading"},   // loading edition: load time, OK load, reason and load checks as user fields
    {7, "TTC"},       // transponder tags in place of the container format
    {8, "SARA"},      // "SARA" tags in place of the container format
    {9, "Dunro"},     // the seven-track FTP site
    {10, "Backgd2"},  // as 5
    {11, "VClass"},   // railcar format with vehicle class and number
    {12, "Fenmoor"},  // valve entry
    {13, "Ostrand"},  // loading bay with gallons
    {14, "KMR"},      // fuel crane with locomotive and gallons
    {15, "Dorvik"},   // station entry
    {17, "YardCsv"},  // spreadsheet rows with the yard name
    {18, "Chassis"},  // chassis and generator set formats
};

static_assert([] {
    for (const EditionInfo& e : kEditions) {
        if (e.name.size() > 7) return false;
    }
    return true;
}());

struct Switch {
    std::string_view name;
    std::uint8_t OptionsRecord::*byteField;
    std::int32_t OptionsRecord::*intField;
    int minimum;
    int maximum;
};

constexpr Switch kSwitches[] = {
    {"TestReads", nullptr, &OptionsRecord::TestReads, 0, 1},
    {"SampleSetup", &OptionsRecord::SampleSetup, nullptr, 0, 1},
    {"ShowDebugMessages", &OptionsRecord::ShowDebugMessages, nullptr, 0, 1},
    {"GenerateOemTagDataFile", &OptionsRecord::GenerateOemTagDataFile, nullptr, 0, 1},
    {"OemTransmitEnabled", &OptionsRecord::OemTransmitEnabled, nullptr, 0, 1},
    {"NoDeviceServices", &OptionsRecord::NoDeviceServices, nullptr, 0, 1},
    {"ShortT94FileNames", &OptionsRecord::ShortT94FileNames, nullptr, 0, 1},
    {"VehicleReaderCount", nullptr, &OptionsRecord::VehicleReaderCount, 1, 2},
    {"YardsEnabled", &OptionsRecord::YardsEnabled, nullptr, 0, 1},
    {"StampFileNames", &OptionsRecord::StampFileNames, nullptr, 0, 1},
    {"BluetoothGps", &OptionsRecord::BluetoothGps, nullptr, 0, 1},
};

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

std::span<const EditionInfo> Editions() { return kEditions; }

bool IsKnownEdition(int customerCode) {
    for (const EditionInfo& e : kEditions) {
        if (e.customerCode == customerCode) return true;
    }
    return false;
}

OptionsRecord OptionsForEdition(int customerCode) {
    OptionsRecord options = DefaultOptionsRecord();
    for (const EditionInfo& e : kEditions) {
        if (e.customerCode != customerCode) continue;
        options.CustomerCode = e.customerCode;
        const std::string name(e.name);
        SetText(options.CustomerVersionName, name.c_str());
    }
    return options;
}

bool ApplyOptionOverride(OptionsRecord& options, std::string_view nameEqualsValue, std::string* error) {
    const std::size_t equals = nameEqualsValue.find('=');
    if (equals == std::string_view::npos) {
        return Fail(error, "option \"" + std::string(nameEqualsValue) + "\" is not NAME=VALUE");
    }
    const std::string_view name = nameEqualsValue.substr(0, equals);
    const std::string_view value = nameEqualsValue.substr(equals + 1);
    for (const Switch& s : kSwitches) {
        if (s.name != name) continue;
        int number = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || ec != std::errc{} || ptr != value.data() + value.size() || number < s.minimum ||
            number > s.maximum) {
            return Fail(error, "option " + std::string(name) + " takes " + std::to_string(s.minimum) + " to " +
                                   std::to_string(s.maximum) + ", not \"" + std::string(value) + "\"");
        }
        if (s.byteField) options.*s.byteField = static_cast<std::uint8_t>(number);
        if (s.intField) options.*s.intField = number;
        return true;
    }
    return Fail(error, "unknown option \"" + std::string(name) + "\"");
}

}  // namespace core
