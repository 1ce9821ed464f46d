#include "core/housekeeping/file_patterns.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace core {
namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(FilePatternTest, MatchesStarsAndIgnoresLetterCase) {
    const PatternCase cases[] = {
        // The names the program writes against the patterns the housekeeping and the OEM scan use.
        {"BTTAG *.txt", "BTTag 0001.txt", true},
        {"TCPIPTAG *.txt", "TCPIPTag 0042.txt", true},
        {"oem*.txt", "OEM report.txt", true},
        {"aei*.txt", "AEI01002.TXT", true},
        {"KVT T*.txt", "KVT T94 Yard 3A 0012.txt", true},
        {"KVT T*.txt", "KVT TEXT EDI 1 0003.txt", true},
        {"BODY T*.txt", "BODY TEXT Yard 1 0007.txt", true},
        // The star may stand for nothing, and its run may hold what follows it in the pattern.
        {"aei*.txt", "aei.txt", true},
        {"FTP *.txt", "FTP .txt", true},
        {"*.txt", "a.txt.txt", true},
        {"a*b*c", "axxbyybzzc", true},
        {"*", "", true},
        {"**", "anything", true},
        // Every other character stands for itself, blanks and dots included.
        {"FTP *.txt", "FTPX 1.txt", false},
        {"FTP *.txt", "FTP 1.txt.bak", false},
        {"KVT T*.txt", "KVT 1.txt", false},
        {"aei*.txt", "xaei1.txt", false},
        {"aei*.txt", "aei1.tx", false},
        {"BTTAG *.txt", "BTTAG_1.txt", false},
        {"a?c", "abc", false},
        {"a?c", "a?c", true},
        {"[ab].txt", "a.txt", false},
        {"[ab].txt", "[ab].txt", true},
        {"a\\b*", "a\\bc", true},
        {"a\\b*", "ab", false},
        {"*.txt", ".txt", true},  // a leading dot is no different
        {"*", "a/b", true},       // names hold no folders: a slash is one more character
        {"a*b*c", "axxbyyb", false},
        {"", "a", false},
        {"", "", true},
        // Only ASCII letters are folded: bytes beyond them must match exactly.
        {"\xC3\xA9*.txt", "\xC3\xA9t\xC3\xA9.TXT", true},
        {"\xC3\xA9*.txt", "\xC3\x89t\xC3\xA9.txt", false},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(MatchesFilePattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }
}

TEST(FilePatternTest, NamesOfAnyBytesMatchInAUtf8LocaleAsInTheCLocale) {
    // The window sets the user's locale; names written by other programs may hold Latin-1 bytes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    const PatternCase cases[] = {
        {"oem*.txt", "OEM \xE9t\xE9.txt", true},
        {"oem*.txt", "oem \xC3\xA9.TXT", true},
        {"\xE9*.txt", "\xC9t.txt", false},  // no folding beyond ASCII, whatever the locale
        {"oem*.txt", "oem\xE9.tx", false},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(MatchesFilePattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(FilePatternTest, LongNamesWithManyStarsStayFast) {
    // A pattern that a naive recursive matcher would take exponential time on.
    const std::string name(5000, 'a');
    EXPECT_FALSE(MatchesFilePattern("*a*a*a*a*a*a*a*a*b", name));
    EXPECT_TRUE(MatchesFilePattern("*a*a*a*a*a*a*a*a*", name));
}

TEST(FilePatternTest, ListsMatchingFilesSortedWithoutFolders) {
    testsupport::TempFolder dir;
    for (const char* name : {"KVT T94 B 0002.txt", "kvt text a 0001.txt", "KVT.txt", "maint log.txt", "KVT T1.TXT"}) {
        std::ofstream(dir.File(name)) << "x";
    }
    std::filesystem::create_directory(dir.File("KVT T folder.txt"));
    // A link counts as a file (deleting it removes only the link), even when it points at a folder.
    std::filesystem::create_directory_symlink(dir.File("KVT T folder.txt"), dir.File("KVT T link.txt"));

    const std::vector<std::string> expected = {"KVT T link.txt", "KVT T1.TXT", "KVT T94 B 0002.txt",
                                               "kvt text a 0001.txt"};
    EXPECT_EQ(ListMatchingFiles(dir.Path(), "KVT T*.txt"), expected);
    EXPECT_TRUE(ListMatchingFiles(dir.Path(), "BODY T*.txt").empty());
}

TEST(FilePatternTest, MissingFolderListsNothing) {
    testsupport::TempFolder dir;
    EXPECT_TRUE(ListMatchingFiles(dir.Path() / "missing", "*").empty());
    std::ofstream(dir.File("plain")) << "x";
    EXPECT_TRUE(ListMatchingFiles(dir.File("plain"), "*").empty());  // a file, not a folder
}

}  // namespace
}  // namespace core
