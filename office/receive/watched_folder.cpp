#include "office/receive/watched_folder.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace office {

namespace {

bool Ignored(const std::string& name) { return name.empty() || name[0] == '.'; }

struct FileState {
    bool regular = false;
    std::int64_t size = -1;
    std::int64_t modified = -1;
};

std::optional<FileState> StateOf(const std::filesystem::path& path) {
    struct stat s {};
    if (::lstat(path.c_str(), &s) != 0) return std::nullopt;
    return FileState{S_ISREG(s.st_mode), static_cast<std::int64_t>(s.st_size),
                     static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec};
}

}  // namespace

WatchedFolder::WatchedFolder(Options options, const platform::Clock& clock, Taker taker, Log log)
    : options_(std::move(options)), clock_(clock), taker_(std::move(taker)), log_(std::move(log)) {}

WatchedFolder::~WatchedFolder() {
    if (inotify_ >= 0) ::close(inotify_);
}

platform::Status WatchedFolder::Start() {
    std::error_code ec;
    for (const auto& folder : {options_.doneFolder, options_.refusedFolder}) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return platform::Status::IoError("cannot make the folder \"" + folder.string() + "\": " + ec.message());
    }
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return platform::Status::IoError(std::string("cannot watch folders: ") + std::strerror(errno));
    if (::inotify_add_watch(inotify_, options_.folder.c_str(),
                            IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_ATTRIB | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        return platform::Status::IoError("cannot watch the folder \"" + options_.folder.string() +
                                         "\": " + std::strerror(errno));
    }
    // Watching first, then listing: a file that arrives in between is seen by one or the other.
    for (const auto& entry : std::filesystem::directory_iterator(options_.folder, ec)) {
        Note(entry.path().filename().string());
    }
    if (ec) return platform::Status::IoError("cannot read the folder \"" + options_.folder.string() + "\"");
    return platform::Status::Ok();
}

void WatchedFolder::Note(const std::string& name) {
    if (Ignored(name)) return;
    const std::optional<FileState> state = StateOf(options_.folder / name);
    if (!state || !state->regular) return;
    Pending& p = pending_[name];
    p.changedMs = clock_.TickCountMs();
    p.size = state->size;
    p.modified = state->modified;
}

void WatchedFolder::HandleEvents() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: every file there is looked at again.
                std::error_code ec;
                for (const auto& entry : std::filesystem::directory_iterator(options_.folder, ec)) {
                    Note(entry.path().filename().string());
                }
                continue;
            }
            if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
            const std::string name(event->name);
            if (Ignored(name)) continue;
            if (event->mask & IN_MOVED_TO) {
                // Renamed into place: the writer has finished with it.
                if (!Take(name))
                    Note(name);
                else
                    pending_.erase(name);
                continue;
            }
            Note(name);
        }
    }
}

std::optional<std::uint64_t> WatchedFolder::MsUntilDue() const {
    std::optional<std::uint64_t> soonest;
    const std::uint64_t now = clock_.TickCountMs();
    for (const auto& [name, p] : pending_) {
        const std::uint64_t due = p.changedMs + options_.quietMs;
        const std::uint64_t wait = due > now ? due - now : 0;
        if (!soonest || wait < *soonest) soonest = wait;
    }
    return soonest;
}

void WatchedFolder::TakeDue() {
    const std::uint64_t now = clock_.TickCountMs();
    for (auto it = pending_.begin(); it != pending_.end();) {
        const std::string name = it->first;
        Pending& p = it->second;
        if (now < p.changedMs + options_.quietMs) {
            ++it;
            continue;
        }
        const std::optional<FileState> state = StateOf(options_.folder / name);
        if (!state || !state->regular) {
            it = pending_.erase(it);
            continue;
        }
        if (state->size != p.size || state->modified != p.modified) {  // changed without an event we saw
            p = {now, state->size, state->modified};
            ++it;
            continue;
        }
        if (Take(name)) {
            it = pending_.erase(it);
        } else {
            p.changedMs = now;  // tried again after another quiet time
            ++it;
        }
    }
}

bool WatchedFolder::Take(const std::string& name) {
    const std::filesystem::path path = options_.folder / name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;  // gone: nothing to take
    struct stat s {};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        ::close(fd);
        return true;
    }
    if (static_cast<std::uint64_t>(s.st_size) > options_.largestFile) {
        ::close(fd);
        log_("\"" + name + "\" is refused: " + std::to_string(s.st_size) + " bytes, more than a report can be (" +
             std::to_string(options_.largestFile) + ")");
        return MoveInto(name, options_.refusedFolder, "");
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(s.st_size));
    char chunk[65536];
    bool readOk = true;
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) readOk = false;
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (bytes.size() > options_.largestFile) break;  // it grew while being read: taken again later
    }
    ::close(fd);
    if (!readOk || bytes.size() > options_.largestFile) return false;
    const platform::Status stored = taker_(name, bytes);
    if (!stored.ok()) {
        log_("\"" + name + "\" could not be stored, tried again later: " + std::string(stored.message()));
        return false;
    }
    if (!MoveInto(name, options_.doneFolder, options_.doneSuffix)) {
        // Stored, but still in the folder: a later start would take it again, which the repeat rule counts.
        log_("\"" + name + "\" is stored but could not be moved out of the folder");
    }
    return true;
}

bool WatchedFolder::MoveInto(const std::string& name, const std::filesystem::path& folder, const std::string& suffix) {
    const std::filesystem::path from = options_.folder / name;
    for (int n = 1; n < 10000; ++n) {
        const std::string target = (n == 1 ? name : name + "-" + std::to_string(n)) + suffix;
        const std::filesystem::path to = folder / target;
        // A link never replaces a file that is there; the original name is removed once the new one holds it.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        if (errno != EEXIST) break;
    }
    return false;
}

}  // namespace office
