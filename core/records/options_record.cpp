/*
 * Builds the generic edition's option values on a zeroed record, so a field without an assignment
 * here stays 0.
 */
#include "core/records/options_record.h"

#include "core/records/record_layout.h"

namespace core {

OptionsRecord DefaultOptionsRecord() {
    OptionsRecord o{};
    // Four characters leave one byte for the zero in this 5-byte field; "Generic" likewise takes 7
    // of 8.
    SetText(o.ProgramVersion, "4.3J");
    SetText(o.CustomerVersionName, "Generic");
    o.CustomerCode = 1;
    o.TestReads = 0;
    o.SampleSetup = 0;
    o.ShowDebugMessages = 0;
    o.GenerateOemTagDataFile = 1;
    o.OemTransmitEnabled = 1;
    o.NoDeviceServices = 0;
    o.ShortT94FileNames = 0;
    o.VehicleReaderCount = 1;
    o.YardsEnabled = 0;
    o.StampFileNames = 0;
    o.BluetoothGps = 0;
    return o;
}

}  // namespace core
