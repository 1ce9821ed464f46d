// The program's own wiring at work: what one tick of program::Device writes to the data folder.
#include "program/device.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/store/journal_group.h"
#include "core/store/journal_reader.h"
#include "tags/tag_encoder.h"
#include "tags/tag_format.h"
#include "tests/support/device_fixture.h"

namespace {

// The files renamed into the data folder, in the order the kernel reports them: a file written whole goes to
// a temporary file that is renamed over the old one, so each rename is one write of a whole file.
class RenameWatch {
  public:
    explicit RenameWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) watch_ = inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~RenameWatch() {
        if (fd_ >= 0) close(fd_);
    }
    RenameWatch(const RenameWatch&) = delete;
    RenameWatch& operator=(const RenameWatch&) = delete;

    bool Ok() const { return fd_ >= 0 && watch_ >= 0; }

    // The names renamed into the folder since the last call, oldest first.
    std::vector<std::string> Renamed() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) names.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

  private:
    int fd_;
    int watch_ = -1;
};

std::vector<std::uint8_t> TextTag(std::string text) {
    text.resize(20, ' ');
    std::vector<std::uint8_t> bytes;
    for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(c - 32));
    return bytes;
}

std::vector<std::uint8_t> Railcar(const program::Device& device, int number) {
    const tags::EncodeResult result = tags::EncodeTagData(
        device.Formats().GetTagFormatData(0), {{"Equipment Initial", "UP"}, {"Car Number", std::to_string(number)}});
    EXPECT_TRUE(result.ok) << result.error;
    return std::vector<std::uint8_t>(result.tag.values.begin(), result.tag.values.end());
}

struct TickCase {
    const char* name;
    // The reads before the tick watched; each is handled by its own tick.
    std::vector<std::string> before;
    // The read of the tick watched: "railcar" or a text tag.
    std::string read;
    // The data files the tick's one journal group changes, in order.
    std::vector<std::string> journaled;
    // The files written whole (the setup export for the PC).
    std::vector<std::string> written;
};

// The journal's sound groups from byte `from` on, as a journal of their own.
core::JournalContent GroupsFrom(const std::string& journal, std::size_t from) {
    return core::JournalContent::Scan(core::JournalFileHeaderBytes() + journal.substr(std::min(from, journal.size())));
}

std::vector<std::uint8_t> ReadOf(const program::Device& device, const std::string& what, int& number) {
    return what == "railcar" ? Railcar(device, ++number) : TextTag(what);
}

TEST(DeviceTickWrites, OneCommitOfTheJournalNamesEachChangedFileOnceVehicleFileFirst) {
    const std::vector<TickCase> cases = {
        // The new track and its status reach both files; the settings file brings its setup export.
        {"a new track started by its tag", {}, "TRKW01A1", {"railcar.ads", "option.ads"}, {"importsetup.ads"}},
        {"a railcar on the running track", {"TRKW01A1"}, "railcar", {"railcar.ads"}, {}},
        // The settings are saved, but with nothing changed in them nothing is written at all.
        {"a spot tag on the running track", {"TRKW01A1        Y"}, "SPOTA1        005", {}, {}},
        // Only the newest vehicle's index moved in the settings: no news for the PC, no export.
        {"the track ended by its tag", {"TRKW01A1", "railcar"}, "TRKW02A1", {"option.ads"}, {}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<testsupport::DeviceFixture>();
        f->shell.QueueAnswer(platform::BoxResult::No);  // the end of a track: no transmission
        int number = 0;
        for (const std::string& read : c.before) {
            f->clock.AdvanceMs(3000);
            ASSERT_TRUE(f->ReadAndTick(ReadOf(f->Device(), read, number)));
        }
        const core::JournalContent before = core::JournalContent::Scan(f->dir.Read("journal.ads"));
        RenameWatch watch(f->dir.Path().string());
        ASSERT_TRUE(watch.Ok());
        f->clock.AdvanceMs(3000);
        ASSERT_TRUE(f->ReadAndTick(ReadOf(f->Device(), c.read, number)));

        std::vector<std::string> written = watch.Renamed();
        std::erase(written, "journal.ads");  // the journal itself, made by the first commit
        EXPECT_EQ(written, c.written);
        const core::JournalContent tick = GroupsFrom(
            f->dir.Read("journal.ads"), std::max<std::size_t>(before.GoodLength(), sizeof(core::JournalFileHeader)));
        EXPECT_EQ(tick.GroupCount(), c.journaled.empty() ? 0 : 1) << "one commit for the tick";
        EXPECT_EQ(tick.MentionedFiles(), c.journaled);
    }
}

}  // namespace
