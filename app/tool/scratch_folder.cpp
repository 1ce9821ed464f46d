/*
 * Ties a temporary folder and a set of blocked signals to the lives of two objects; an empty path_
 * marks a folder that could not be made.
 */
#include "app/tool/scratch_folder.h"

#include <pthread.h>
#include <stdlib.h>

#include <system_error>

#include "platform/files.h"

namespace tool {

namespace {

constexpr mode_t kScratchFileMode = 0600;

}  // namespace

ScratchFolder::ScratchFolder() {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    // mkdtemp makes the folder 0700.
    std::string pattern = (temp / "aei-report-XXXXXX").string();
    // mkdtemp writes the real name over the X's in pattern, so pattern is the folder's path only
    // after success.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

bool ScratchFolder::Put(std::string_view name, std::string_view bytes) const {
    if (path_.empty()) return false;
    return platform::WriteFileAtomically((path_ / std::string(name)).string(), bytes, kScratchFileMode);
}

SignalsHeldBack::SignalsHeldBack() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

// Restoring the saved mask, not unblocking the four, keeps signals blocked that were so before.
// The mask is per thread: destroy the object on its own thread.
SignalsHeldBack::~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace tool
