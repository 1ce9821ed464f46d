/*
 * Checks how CutLog shortens a log that has grown past its limit: the start is dropped and the
 * text after a line break near the cut point is kept. Each test builds files in a temporary
 * folder, calls CutLog and compares the result code, the remaining bytes and what became of the
 * temporary file. A missing log, a link or an unusable temporary file must leave everything as it
 * was.
 */
#include "core/logs/log_cutter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "tests/support/temp_folder.h"

namespace core {
namespace {

// A log of the size whose bytes all differ from their neighbours ('a' to 'z' by position), so that a cut one
// byte off shows, with "\r\n" at the given offsets.
std::string MakeLog(std::size_t size, std::initializer_list<std::size_t> lineBreaks) {
    std::string log(size, ' ');
    for (std::size_t i = 0; i < size; ++i) log[i] = static_cast<char>('a' + i % 26);
    // Breaks overwrite two bytes instead of being inserted, so the size and the offsets stay
    // exact. An offset can be at most size - 2.
    for (const std::size_t at : lineBreaks) {
        log[at] = '\r';
        log[at + 1] = '\n';
    }
    return log;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before CutLog looks at it.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct CutCase {
    const char* what;
    LogLimit limit;
    std::size_t size;
    // Does not own its numbers. Those written in braces inside `cases` live as long as that array,
    // and a copy of a CutCase would not keep them alive any longer.
    std::initializer_list<std::size_t> lineBreaks;
    LogCutResult result;
    std::size_t keptFrom;  // the log afterwards is the old one from here on (size: empty)
};

TEST(LogCutterTest, KeepsTheTextAfterTheFirstLineBreakAtTheCutPoint) {
    // The rows fit a cut point 200000 bytes before the end for the large limit and 20000 for the
    // small one: 250001 gives 50001, and 25001 gives 5001. The break must start in the 1000 bytes
    // from there, so 51000 still counts although its second byte lies beyond them. At 51001 it is
    // too late, and the log ends up empty even with another break further on.
    const CutCase cases[] = {
        {"at the limit", kLargeLogLimit, 250000, {100, 60000, 249000}, LogCutResult::Unchanged, 0},
        {"one byte over: the line break must start at or after byte 50001",
         kLargeLogLimit,
         250001,
         {50000, 50600, 90000},
         LogCutResult::Cut,
         50602},
        {"line break right at the cut point", kLargeLogLimit, 250001, {50001, 60000}, LogCutResult::Cut, 50003},
        {"line break split across the end of the 1000 searched bytes",
         kLargeLogLimit,
         250001,
         {51000},
         LogCutResult::Cut,
         51002},
        {"line longer than 1000 bytes at the cut point",
         kLargeLogLimit,
         250001,
         {51001, 52000},
         LogCutResult::Cut,
         250001},
        {"no line break at all", kLargeLogLimit, 300000, {}, LogCutResult::Cut, 300000},
        {"small log at the limit", kSmallLogLimit, 25000, {5000, 6000}, LogCutResult::Unchanged, 0},
        {"small log one byte over", kSmallLogLimit, 25001, {5001, 6000}, LogCutResult::Cut, 5003},
        {"much larger log keeps only its last part",
         kSmallLogLimit,
         1000000,
         {980100, 990000},
         LogCutResult::Cut,
         980102},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder dir;
        const std::string log = MakeLog(c.size, c.lineBreaks);
        Write(dir.File("comm log.txt"), log);

        EXPECT_EQ(CutLog(dir.File("comm log.txt"), dir.File("comm log.tmp"), c.limit), c.result);

        // Kept text starts two bytes after the break, as 50602 does for 50600. Where nothing is
        // kept, keptFrom equals the size, for which substr returns an empty string.
        const std::string expected = c.result == LogCutResult::Unchanged ? log : log.substr(c.keptFrom);
        EXPECT_EQ(dir.Read("comm log.txt"), expected);
        EXPECT_TRUE(std::filesystem::exists(dir.File("comm log.txt")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("comm log.tmp")));
    }
}

TEST(LogCutterTest, AnOlderTemporaryFileIsReplaced) {
    testsupport::TempFolder dir;
    const std::string log = MakeLog(25001, {5100});
    Write(dir.File("tag data.txt"), log);
    // The 30000 old bytes are more than the 25001 - 5102 = 19899 to be kept, so writing over them
    // without truncating would leave a tail of J in the log.
    Write(dir.File("tag data.tmp"), std::string(30000, 'J'));

    EXPECT_EQ(CutLog(dir.File("tag data.txt"), dir.File("tag data.tmp"), kSmallLogLimit), LogCutResult::Cut);

    EXPECT_EQ(dir.Read("tag data.txt"), log.substr(5102));
    EXPECT_FALSE(std::filesystem::exists(dir.File("tag data.tmp")));
}

TEST(LogCutterTest, AMissingLogIsLeftMissing) {
    testsupport::TempFolder dir;
    EXPECT_EQ(CutLog(dir.File("comm log.txt"), dir.File("comm log.tmp"), kLargeLogLimit), LogCutResult::Unchanged);
    EXPECT_FALSE(std::filesystem::exists(dir.File("comm log.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("comm log.tmp")));
}

TEST(LogCutterTest, ALogThatIsALinkIsNeitherCutNorReplaced) {
    testsupport::TempFolder dir;
    testsupport::TempFolder elsewhere;
    // Over the limit and with a break right at 300000 - 200000, so it would be cut if the link
    // were followed.
    const std::string big = MakeLog(300000, {100000});
    Write(elsewhere.File("big.txt"), big);
    std::filesystem::create_symlink(elsewhere.File("big.txt"), dir.File("comm log.txt"));
    EXPECT_EQ(CutLog(dir.File("comm log.txt"), dir.File("comm log.tmp"), kLargeLogLimit), LogCutResult::Unchanged);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("comm log.txt")));
    EXPECT_EQ(elsewhere.Read("big.txt"), big);
    EXPECT_FALSE(std::filesystem::exists(dir.File("comm log.tmp")));
}

TEST(LogCutterTest, AnUnusableTemporaryFileLeavesTheLogAsItWas) {
    testsupport::TempFolder dir;
    const std::string log = MakeLog(250001, {50100});
    Write(dir.File("comm log.txt"), log);

    // A folder under the temporary file's name cannot be deleted or opened as a file.
    std::filesystem::create_directory(dir.File("comm log.tmp"));
    EXPECT_EQ(CutLog(dir.File("comm log.txt"), dir.File("comm log.tmp"), kLargeLogLimit), LogCutResult::TempFileFailed);
    EXPECT_EQ(dir.Read("comm log.txt"), log);
    // An empty folder can be deleted by std::filesystem::remove, so its survival is checked too.
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("comm log.tmp")));

    // A temporary file in a folder that does not exist.
    EXPECT_EQ(CutLog(dir.File("comm log.txt"), dir.File("missing/comm log.tmp"), kLargeLogLimit),
              LogCutResult::TempFileFailed);
    EXPECT_EQ(dir.Read("comm log.txt"), log);
}

}  // namespace
}  // namespace core
