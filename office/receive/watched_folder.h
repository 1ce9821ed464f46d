#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/status.h"

namespace office {

// A folder that another program delivers files into (an FTP server's upload folder, a Maildir's new/),
// watched with inotify. A file is taken once it is renamed into the folder, or once it has been unchanged
// (size and modification time) for the quiet time after its last change: an FTP server writes a file in
// place, and a file still growing is never taken. Files already there at the start are taken after the
// quiet time too. Hidden files (".name") are someone's temporary files and are left alone, and so is
// anything that is not a regular file.
//
// A taken file is handed to the taker; once the taker says it is stored, the file is moved into the done
// folder (a name taken there gets "-2", "-3", ...), so it is never taken twice. When the taker fails the file
// stays and is tried again after another quiet time. A file larger than the limit is moved into the refused
// folder unread. Names are never used as anything but the name of a file in these folders.
//
// Not thread-safe: one thread runs Start, HandleEvents and TakeDue (the office's receiving loop).
class WatchedFolder {
  public:
    struct Options {
        std::filesystem::path folder;
        std::filesystem::path doneFolder;
        std::string doneSuffix;  // added to a name moved into the done folder (a Maildir's ":2,S")
        std::filesystem::path refusedFolder;
        std::uint32_t quietMs = 2000;
        std::uint64_t largestFile = 64u << 20;
    };
    using Taker = std::function<platform::Status(const std::string& name, const std::string& bytes)>;
    using Log = std::function<void(const std::string& line)>;

    WatchedFolder(Options options, const platform::Clock& clock, Taker taker, Log log);
    ~WatchedFolder();
    WatchedFolder(const WatchedFolder&) = delete;
    WatchedFolder& operator=(const WatchedFolder&) = delete;

    // Creates the done and refused folders, starts watching and notes the files already there.
    platform::Status Start();
    // The inotify descriptor: readable when events wait.
    int Fd() const { return inotify_; }
    // Reads the waiting events; a file renamed into the folder is taken now.
    void HandleEvents();
    // Takes the files whose quiet time has passed.
    void TakeDue();
    // Milliseconds until the next file's quiet time has passed; nothing when none waits.
    std::optional<std::uint64_t> MsUntilDue() const;
    // The files waiting for their quiet time.
    std::size_t Waiting() const { return pending_.size(); }

  private:
    struct Pending {
        std::uint64_t changedMs = 0;
        std::int64_t size = -1;
        std::int64_t modified = -1;
    };

    void Note(const std::string& name);
    // True when the file is finished with (stored and moved, refused, or gone).
    bool Take(const std::string& name);
    bool MoveInto(const std::string& name, const std::filesystem::path& folder, const std::string& suffix);

    Options options_;
    const platform::Clock& clock_;
    Taker taker_;
    Log log_;
    int inotify_ = -1;
    std::map<std::string, Pending> pending_;
};

}  // namespace office
