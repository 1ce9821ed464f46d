#pragma once

#include <cstdint>

namespace core {

// The edition of the program: fixed at every start (by the edition table and the command line), never
// saved.
struct OptionsRecord {
    char ProgramVersion[5];
    char CustomerVersionName[8];
    std::int32_t CustomerCode;
    std::int32_t TestReads;
    std::uint8_t SampleSetup;
    std::uint8_t ShowDebugMessages;
    std::uint8_t GenerateOemTagDataFile;
    std::uint8_t OemTransmitEnabled;
    std::uint8_t NoDeviceServices;
    std::uint8_t ShortT94FileNames;
    std::int32_t VehicleReaderCount;
    std::uint8_t YardsEnabled;
    std::uint8_t StampFileNames;
    std::uint8_t BluetoothGps;  // 1 = the menus offer the GPS screen and a tap reaches it
};

// The generic edition's values.
OptionsRecord DefaultOptionsRecord();

}  // namespace core
