#pragma once

#include <signal.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tool {

// A private folder under the system's temp folder that a command works in: the folder is its owner's alone
// (0700) and every file put in it is created readable and writable by its owner only (0600), since the
// copies of data files hold the setup passwords and the accounts. The folder and all in it are removed with
// the object. Make a SignalsHeldBack first, so that no signal ends the run with the folder left behind.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return path_; }
    // Writes a file of the folder (0600), replacing it whole. False on any failure.
    [[nodiscard]] bool Put(std::string_view name, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

// While it lives, the signals that end a program from a terminal or a service manager (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) wait for the calling thread; one that came meanwhile acts, with its usual effect, as soon
// as the object goes. Keep the time it lives short and free of waits for other programs (no FIFO, no
// terminal), or the user cannot stop the run.
class SignalsHeldBack {
  public:
    SignalsHeldBack();
    ~SignalsHeldBack();
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace tool
