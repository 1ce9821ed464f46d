#pragma once

#include <QLocalServer>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/data_folder_lock.h"

namespace ui {

// One running program per data folder: the data folder's lock (platform::DataFolderLock), held while the
// program runs, and a local socket named after the data folder on which a second start asks the first to
// come to the front. Two data folders run side by side. User-interface thread only.
class SingleInstance {
  public:
    enum class Claim { First, AlreadyRunning, InUse, Failed };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // First: this program holds the folder and listens for later starts (raise is called for each).
    // AlreadyRunning: another window holds it and has been asked to come to the front. InUse: another
    // program holds it and has no window to bring forward (a headless run). Failed: the lock file cannot be
    // made (error says why).
    Claim ClaimFolder(const std::filesystem::path& dataDir, std::function<void()> raise, std::string& error);

    // The socket name of a data folder's program.
    static std::string SocketName(const std::filesystem::path& dataDir);

  private:
    platform::DataFolderLock lock_;
    QLocalServer server_;
    std::function<void()> raise_;
};

}  // namespace ui
