// Data files the program's user cannot read, as a clerk's device can have them: the program starts, says so,
// and never saves over them. Runs the built aei-reader as an unprivileged user (the tests run as root,
// who reads every file).
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/app/reader_test_support.h"

namespace {

namespace fs = std::filesystem;
using readertest::ReaderRun;
using readertest::ReaderSession;

struct Unprivileged {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string prefix;  // runs a command as that user
};

// The user "nobody" and the command that runs a program as it, or why that is not possible here.
std::optional<Unprivileged> UnprivilegedUser(std::string& why) {
    if (::geteuid() != 0) {
        why = "only root can run the reader as another user";
        return std::nullopt;
    }
    if (testsupport::RunShell("command -v setpriv >/dev/null").status != 0) {
        why = "setpriv is not installed";
        return std::nullopt;
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        why = "there is no user nobody";
        return std::nullopt;
    }
    Unprivileged user{nobody->pw_uid, nobody->pw_gid, {}};
    user.prefix =
        "setpriv --reuid=" + std::to_string(user.uid) + " --regid=" + std::to_string(user.gid) + " --clear-groups ";
    return user;
}

// A session whose folders belong to the user, who runs every reader of it.
void HandOver(ReaderSession& session, const Unprivileged& user) {
    ASSERT_EQ(::chown(session.Temp().Path().c_str(), user.uid, user.gid), 0);
    session.SetRunPrefix(user.prefix);
}

std::vector<std::string> ErrorTexts(const ReaderRun& run) {
    std::vector<std::string> texts;
    for (const jsontest::Value& e : run.Of("error")) texts.push_back(e["text"].text);
    return texts;
}

TEST(ReaderUnreadableFilesTest, AFileTheUserCannotReadIsToldAtStartAndNeverSavedOver) {
    std::string why;
    const std::optional<Unprivileged> user = UnprivilegedUser(why);
    if (!user) GTEST_SKIP() << why;

    const std::string a = readertest::Railcar("UP", 1);
    const std::string b = readertest::Railcar("UP", 2);
    const std::string c = readertest::Railcar("UP", 3);
    const struct {
        const char* what;
        std::string file;
        std::function<void(const std::string& path)> spoil;
        std::vector<std::string> keptAsTheyAre;  // besides the file itself
    } cases[] = {
        {"no permission at all", "railcar.ads", [](const std::string& p) { ASSERT_EQ(::chmod(p.c_str(), 0), 0); }, {}},
        {"write permission only",
         "railcar.ads",
         [](const std::string& p) { ASSERT_EQ(::chmod(p.c_str(), 0200), 0); },
         {}},
        {"another owner", "railcar.ads", [](const std::string& p) { ASSERT_EQ(::chown(p.c_str(), 0, 0), 0); }, {}},
        {"settings without permission",
         "option.ads",
         [](const std::string& p) { ASSERT_EQ(::chmod(p.c_str(), 0), 0); },
         {"importsetup.ads"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ReaderSession session;
        HandOver(session, *user);
        const ReaderRun first = session.RunScript("read " + a + "\nread " + b + "\nquit\n");
        ASSERT_EQ(first.status, 0) << first.err;
        std::vector<std::string> kept = k.keptAsTheyAre;
        kept.push_back(k.file);
        std::map<std::string, std::string> before;
        for (const std::string& name : kept) {
            before[name] = session.ReadData(name);
            ASSERT_NE(before[name], "") << name;
        }
        const std::string path = session.DataFile(k.file);
        struct stat spoiled {};
        k.spoil(path);
        ASSERT_EQ(::stat(path.c_str(), &spoiled), 0);

        // The clerk is told before anything else and can go on reading.
        const ReaderRun second = session.RunScript("read " + c + "\nstate\nquit\n");
        ASSERT_EQ(second.status, 0) << second.err;
        ASSERT_FALSE(second.events.empty());
        EXPECT_EQ(second.events[0]["event"].text, "error");
        const std::vector<std::string> errors = ErrorTexts(second);
        ASSERT_EQ(errors.size(), 1u) << second.out;
        EXPECT_EQ(errors[0].rfind("The data file " + k.file + " cannot be read (Permission denied).", 0), 0u)
            << errors[0];
        if (k.file == "railcar.ads") {
            EXPECT_EQ(second.LastState()["vehicleCount"].number, 1);
        }
        // Not one byte of the unreadable file or of those that belong with it has changed, nor its mode.
        for (const std::string& name : kept) EXPECT_EQ(session.ReadData(name), before[name]) << name;
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, spoiled.st_mode);
        EXPECT_EQ(after.st_uid, spoiled.st_uid);
        const std::string maint = session.ReadData("maint log.txt");
        EXPECT_EQ(readertest::LinesWith(maint, "Could not read " + k.file + " (Permission denied)").size(), 1u);
        EXPECT_EQ(readertest::LinesWith(maint, k.file + " not saved: it is kept as it is").size(), 1u);

        // Readable again: the next start has everything back.
        ASSERT_EQ(::chown(path.c_str(), user->uid, user->gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        const ReaderRun third = session.RunScript("state\nquit\n");
        ASSERT_EQ(third.status, 0) << third.err;
        EXPECT_TRUE(ErrorTexts(third).empty()) << third.out;
        if (k.file == "railcar.ads") {
            EXPECT_EQ(third.LastState()["vehicleCount"].number, 2);
        }
    }
}

TEST(ReaderUnreadableFilesTest, AFifoInPlaceOfTheVehicleFileNeitherBlocksTheStartNorIsAProblemToShow) {
    ReaderSession session;
    fs::create_directories(session.DataDir());
    ASSERT_EQ(::mkfifo(session.DataFile("railcar.ads").c_str(), 0600), 0);
    const ReaderRun run = session.RunScript("read " + readertest::Railcar("UP", 1) + "\nstate\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ErrorTexts(run).empty()) << run.out;
    EXPECT_EQ(run.LastState()["vehicleCount"].number, 1);
    // The save put a real vehicle file in its place.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(session.DataFile("railcar.ads"))));
    EXPECT_EQ(readertest::LinesWith(session.ReadData("maint log.txt"), "railcar.ads: not a regular file").size(), 1u);
}

// A folder and files the user may read but not write (mode 555 and 444): the program starts and shows what
// is there, and the clerk is told before anything else that nothing will be saved.
TEST(ReaderUnreadableFilesTest, AFolderThatCannotBeWrittenIsToldAtStart) {
    std::string why;
    const std::optional<Unprivileged> user = UnprivilegedUser(why);
    if (!user) GTEST_SKIP() << why;
    ReaderSession session;
    HandOver(session, *user);
    const ReaderRun first = session.RunScript("read " + readertest::Railcar("UP", 1) + "\nread " +
                                              readertest::Railcar("UP", 2) + "\nquit\n");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(ErrorTexts(first).empty()) << first.out;
    const std::string vehicles = session.ReadData("railcar.ads");
    for (const fs::directory_entry& file : fs::directory_iterator(session.DataDir())) {
        ASSERT_EQ(::chmod(file.path().c_str(), 0444), 0) << file.path();
    }
    ASSERT_EQ(::chmod(session.DataDir().c_str(), 0555), 0);

    const ReaderRun second = session.RunScript("read " + readertest::Railcar("UP", 3) + "\nstate\nquit\n");
    ASSERT_EQ(::chmod(session.DataDir().c_str(), 0755), 0);  // the temp folder can go again
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_FALSE(second.events.empty());
    EXPECT_EQ(second.events[0]["event"].text, "error");
    EXPECT_EQ(ErrorTexts(second),
              (std::vector<std::string>{"The data folder \"" + session.DataDir() +
                                        "\" cannot be written (Permission denied). Nothing read or changed will be "
                                        "saved."}));
    EXPECT_EQ(second.LastState()["vehicleCount"].number, 3) << "the clerk can go on reading";
    EXPECT_EQ(session.ReadData("railcar.ads"), vehicles);
}

}  // namespace
