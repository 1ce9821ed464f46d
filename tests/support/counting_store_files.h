#pragma once

#include "core/saves/store_files.h"

namespace testsupport {

// Counts the saves asked for (tests of the tables alone, without data files).
class CountingStoreFiles final : public core::StoreFiles {
  public:
    void SaveOptionFile() override { ++optionSaves; }
    void SaveRailCarFile() override { ++railCarSaves; }
    void SaveYardFiles() override { ++yardSaves; }
    void SaveSerialFile() override { ++serialSaves; }

    int optionSaves = 0;
    int railCarSaves = 0;
    int yardSaves = 0;
    int serialSaves = 0;
};

}  // namespace testsupport
