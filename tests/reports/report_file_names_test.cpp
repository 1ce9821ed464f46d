/*
 * Pins the exact text of report file names and the step of the counter that numbers them. The
 * naming functions get the options, track name, sequence number and time as arguments, so every
 * case is a plain table row or call with a fixed date and no fixture. Expected names are written
 * out in full, so a change in spacing, padding or character filtering shows up as a failed
 * comparison.
 */
#include "reports/report_file_names.h"

#include <gtest/gtest.h>

namespace {

// Starts from the default record and overrides both naming flags, so a case never depends on what
// the defaults hold for them.
core::OptionsRecord Options(bool stamp, bool shortT94) {
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.StampFileNames = stamp ? 1 : 0;
    options.ShortT94FileNames = shortT94 ? 1 : 0;
    return options;
}

// Month, day, minute and second are single digits, so a lost leading zero would show: the stamp
// must read 030524 140709.
const platform::LocalTime kMarch5{2024, 3, 5, 14, 7, 9};

TEST(ReportFileNames, NamesOfTheReportFiles) {
    struct Case {
        const char* kind;
        bool stamp;
        bool shortT94;
        int track;
        const char* trackName;
        int sequence;
        const char* expected;
    };
    // The short T94 form ignores both the track name and the stamp flag. It keeps two digits of
    // the track and three of the sequence: track 107 with sequence 1234 gives 07 and 234. The
    // other kinds ignore the short flag.
    const Case cases[] = {
        {"t94", false, false, 0, "301", 5, "KVT T94 301 0005.txt"},
        {"t94", true, false, 0, "Yard 3/A", 12, "KVT T94 Yard 3A 0012 030524 140709.txt"},
        {"t94", false, true, 107, "301", 1234, "aei07234.txt"},
        {"t94", true, true, 3, "301", 12, "aei03012.txt"},
        {"edi", false, false, 0, "A-1", 0, "KVT TEXT EDI A1 0000.txt"},
        {"edi", true, false, 0, "A-1", 9999, "KVT TEXT EDI A1 9999 030524 140709.txt"},
        {"sheet", false, true, 0, "B 2", 6, "KVT TEXT B 2 0006.txt"},
        {"sheet", true, false, 0, "B 2", 6, "KVT TEXT B 2 0006 030524 140709.txt"},
        // A name read from a tag cannot lead out of the data folder.
        {"t94", false, false, 0, "../../etc", 1, "KVT T94 etc 0001.txt"},
        {"edi", false, false, 0, "/tmp/x", 1, "KVT TEXT EDI tmpx 0001.txt"},
        {"sheet", false, false, 0, "..", 1, "KVT TEXT  0001.txt"},
    };
    for (const Case& c : cases) {
        const core::OptionsRecord options = Options(c.stamp, c.shortT94);
        std::string name;
        if (std::string(c.kind) == "t94")
            name = reports::T94FileName(options, c.track, c.trackName, c.sequence, kMarch5);
        if (std::string(c.kind) == "edi") name = reports::EdiTextFileName(options, c.trackName, c.sequence, kMarch5);
        if (std::string(c.kind) == "sheet") {
            name = reports::SpreadsheetFileName(options, c.trackName, c.sequence, kMarch5);
        }
        EXPECT_EQ(name, c.expected) << c.kind << " " << c.trackName;
    }
}

TEST(ReportFileNames, FixedNames) {
    EXPECT_EQ(reports::AllTracksFileName("All Tracks", 3), "KVT TEXT All Tracks 0003.txt");
    EXPECT_EQ(reports::AllTracksFileName("All/..", 3), "KVT TEXT All 0003.txt");
    EXPECT_EQ(reports::BodyTextFileName("Yard 3/A", 12), "BODY TEXT Yard 3A 0012.txt");
    EXPECT_EQ(reports::BodyTextFileName("../..", 0), "BODY TEXT  0000.txt");
    EXPECT_EQ(reports::SiteT94FileName(6, 2005), "aei06005.txt");
    EXPECT_EQ(reports::FtpCopyName("KVT T94 301 0005.txt"), "FTP KVT T94 301 0005.txt");
    EXPECT_EQ(reports::FtpTestFileName(kMarch5), "FTP Test Portable 03-05-2024 140709.txt");
    EXPECT_EQ(reports::DwqxTagLogName("1234567890"), "DWQX Tag Log 1234567890.txt");
    // The year is taken modulo 1000: two digits in this century, three in others.
    EXPECT_EQ(reports::FileNameStamp(platform::LocalTime{1999, 12, 31, 23, 59, 58}), "1231999 235958");
    EXPECT_EQ(reports::FileNameStamp(platform::LocalTime{2007, 1, 2, 3, 4, 5}), "010207 030405");
}

TEST(ReportFileNames, CountersWrapAfter9999) {
    struct Case {
        int value;
        int next;
    };
    // Values outside the range restart at 0 instead of being incremented, so -4 gives 0 and not
    // -3.
    const Case cases[] = {{0, 1}, {5, 6}, {9998, 9999}, {9999, 0}, {12000, 0}, {-4, 0}};
    for (const Case& c : cases) EXPECT_EQ(reports::NextCounter(c.value), c.next) << c.value;
}

}  // namespace
