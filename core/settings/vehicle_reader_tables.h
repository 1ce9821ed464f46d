#pragma once

#include "core/logs/diagnostics.h"
#include "core/records/settings_records.h"
#include "core/saves/store_files.h"
#include "platform/mutex.h"

namespace core {

// The vehicle readers' data and the reader frequency table: built in at every start (SetBuiltInTables), the
// reader data then kept up to date by the vehicle reader link. Any thread; each entry is copied in and out
// under one lock. A bad index is a Data Trap: getters then give entry 0, updates store nothing. Everything
// referenced must outlive the tables.
class VehicleReaderTables {
  public:
    VehicleReaderTables(Diagnostics& diagnostics, StoreFiles& storeFiles);
    VehicleReaderTables(const VehicleReaderTables&) = delete;
    VehicleReaderTables& operator=(const VehicleReaderTables&) = delete;

    // Reader 0 enabled and every other field empty; the 53 channels of 902 to 928 MHz in half steps, those
    // of 902-904 and 910-921.5 MHz allowed.
    void SetBuiltInTables();

    ReaderDataRecord GetReaderData(int index) const;
    // save: also writes the option file.
    void UpdateReaderData(int index, const ReaderDataRecord& record, bool save);
    // Entry index of the frequency table with its command text filled; outside 0-52 entry 0 unchanged.
    FrequencyEntry GetFrequencyCommands(int index);

  private:
    Diagnostics& diagnostics_;
    StoreFiles& storeFiles_;
    mutable platform::Mutex mutex_;
    ReaderDataRecord readerData_[kReaderDataEntries] GUARDED_BY(mutex_){};
    FrequencyEntry frequencies_[kFrequencyEntries] GUARDED_BY(mutex_){};
};

}  // namespace core
