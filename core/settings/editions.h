#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/records/options_record.h"

// The editions of the program. The options record is fixed at start: the edition is chosen by customer
// code from a fixed table and single switches may be set from the command line; nothing of it is saved.
namespace core {

struct EditionInfo {
    int customerCode;
    std::string_view name;  // CustomerVersionName, up to 7 characters
};

// Every edition, in ascending customer code.
std::span<const EditionInfo> Editions();

bool IsKnownEdition(int customerCode);

// The options of an edition: the generic switches with the edition's code and name. An unknown code gives
// the generic edition (code 1); callers that must refuse unknown codes ask IsKnownEdition first.
OptionsRecord OptionsForEdition(int customerCode);

// Sets one switch from "Name=Value" (the names of the options record: TestReads, SampleSetup,
// ShowDebugMessages, GenerateOemTagDataFile, OemTransmitEnabled, NoDeviceServices, ShortT94FileNames,
// VehicleReaderCount, YardsEnabled, StampFileNames, BluetoothGps). On/off switches take 0 or 1, VehicleReaderCount 1
// or 2 (there are two reader data entries). An unknown name or a bad value changes nothing, returns false
// and describes the fault in error (when given).
[[nodiscard]] bool ApplyOptionOverride(OptionsRecord& options, std::string_view nameEqualsValue, std::string* error);

}  // namespace core
