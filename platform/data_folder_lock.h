#pragma once

#include <filesystem>
#include <string>

namespace platform {

// One running program per data folder: an exclusive lock on "aei-reader.lock" in the folder, held while the
// program runs (the system releases it when the process ends, however it ends). The window and a headless
// run take the same lock, so neither saves over the other's work.
class DataFolderLock {
  public:
    enum class Result { Taken, InUse, Failed };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Taken: this object holds the folder until it goes. InUse: another program (or another lock object)
    // holds it. Failed: the lock file cannot be made or locked (error says why). The folder must exist.
    Result Take(const std::filesystem::path& dataDir, std::string& error);

    static constexpr const char* kFileName = "aei-reader.lock";

  private:
    int fd_ = -1;
};

}  // namespace platform
