#include "core/settings/vehicle_reader_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/records/record_layout.h"

namespace core {

VehicleReaderTables::VehicleReaderTables(Diagnostics& diagnostics, StoreFiles& storeFiles)
    : diagnostics_(diagnostics), storeFiles_(storeFiles) {}

void VehicleReaderTables::SetBuiltInTables() {
    platform::MutexLock lock(mutex_);
    for (int i = 0; i < kReaderDataEntries; ++i) {
        std::memset(&readerData_[i], 0, sizeof readerData_[i]);
        readerData_[i].enabled = i == 0 ? 1 : 0;
    }

    for (int i = 0; i < kFrequencyEntries; ++i) {
        FrequencyEntry& f = frequencies_[i];
        std::memset(&f, 0, sizeof f);
        f.flag = 1;
        char text[16];
        std::snprintf(text, sizeof text, "%02X", i);
        SetText(f.channel, text);
        if (i % 2 == 0) {
            std::snprintf(text, sizeof text, "%d", 902 + i / 2);
        } else {
            std::snprintf(text, sizeof text, "%d.5", 902 + i / 2);
        }
        SetText(f.frequency, text);
        f.allowed = (i <= 4 || (i >= 16 && i <= 39)) ? 1 : 0;
    }
}

ReaderDataRecord VehicleReaderTables::GetReaderData(int index) const {
    if (index < 0 || index >= kReaderDataEntries) {
        diagnostics_.DataTrap("Message index error - GetReaderData", index, 0);
        index = 0;
    }
    platform::MutexLock lock(mutex_);
    return readerData_[index];
}

void VehicleReaderTables::UpdateReaderData(int index, const ReaderDataRecord& record, bool save) {
    if (index < 0 || index >= kReaderDataEntries) {
        diagnostics_.DataTrap("Message index error - UpdateReaderData", index, 0);
        return;
    }
    {
        platform::MutexLock lock(mutex_);
        readerData_[index] = record;
    }
    if (save) storeFiles_.SaveOptionFile();
}

FrequencyEntry VehicleReaderTables::GetFrequencyCommands(int index) {
    if (index < 0 || index >= kFrequencyEntries) {
        diagnostics_.DataTrap("Message index error - GetFrequencyCommands", index, 0);
        platform::MutexLock lock(mutex_);
        return frequencies_[0];
    }
    platform::MutexLock lock(mutex_);
    FrequencyEntry& entry = frequencies_[index];
    const int megahertz = std::atoi(std::string(TextOf(entry.frequency)).c_str());
    char command[16];
    std::snprintf(command, sizeof command, "%03X", static_cast<unsigned>((megahertz - 860) * 4) & 0xFFFu);
    SetText(entry.command, command);
    return entry;
}

}  // namespace core
