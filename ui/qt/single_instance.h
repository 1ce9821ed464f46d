#pragma once

#include <QLocalServer>
#include <filesystem>
#include <functional>
#include <string>

namespace ui {

// One running program per data folder: a lock file in the data folder, held while the program runs (the
// system releases it when the process ends, however it ends), and a local socket named after the data
// folder on which a second start asks the first to come to the front. Two data folders run side by side.
// User-interface thread only.
class SingleInstance {
  public:
    enum class Claim { First, AlreadyRunning, Failed };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // First: this program holds the folder and listens for later starts (raise is called for each).
    // AlreadyRunning: another program holds it and has been asked to come to the front. Failed: the lock
    // file cannot be made (error says why).
    Claim ClaimFolder(const std::filesystem::path& dataDir, std::function<void()> raise, std::string& error);

    // The socket name of a data folder's program.
    static std::string SocketName(const std::filesystem::path& dataDir);

  private:
    int lockFd_ = -1;
    QLocalServer server_;
    std::function<void()> raise_;
};

}  // namespace ui
