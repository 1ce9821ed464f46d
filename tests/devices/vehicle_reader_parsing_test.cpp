/*
 * Feeds hand-made byte reads and reply lines to the vehicle reader's two parsing steps, with no
 * device involved. The framer tests push bytes in and drain whole lines; the last test hands
 * single lines straight to the model reply parser. Two of the three tests loop over case tables,
 * where the trace name tells which row failed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/vehicle_reader_framer.h"
#include "devices/vehicle_reader_model_reply.h"

namespace devices {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Leaves behind just the unfinished tail that Pending() counts, so drain the framer before
// comparing Pending().
std::vector<std::string> AllLines(VehicleReaderFramer& framer) {
    std::vector<std::string> lines;
    while (auto line = framer.NextLine()) lines.push_back(*line);
    return lines;
}

TEST(VehicleReaderFramer, CutsLinesAtTheirLineEndsWhereverTheReadsSplitThem) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> lines;
        std::size_t pending;
    };
    // In the split case three reads join to one line and the 3 pending bytes are "#Co". The
    // zero-byte text needs its explicit length of 8, since a plain literal would end at the zero.
    const Case cases[] = {
        {"two lines in one read", {"#Done\r\n#Error\r\n"}, {"#Done\r\n", "#Error\r\n"}, 0},
        {"line end split", {"#Do", "ne\r", "\n#Co"}, {"#Done\r\n"}, 3},
        {"bare line feed and carriage return", {"a\nb\rc\r\n"}, {"a\nb\rc\r\n"}, 0},
        {"zero bytes dropped", {std::string("#Do\0ne\r\n", 8)}, {"#Done\r\n"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleReaderFramer framer;
        for (const std::string& read : c.reads) EXPECT_EQ(framer.Add(Bytes(read)), 0);
        EXPECT_EQ(AllLines(framer), c.lines);
        EXPECT_EQ(framer.Pending(), c.pending);
    }
}

TEST(VehicleReaderFramer, LineThatFillsTheBufferIsCutOnceAndFramingResumesAfterItsEnd) {
    VehicleReaderFramer framer;
    const std::string noise(600, 'x');
    EXPECT_EQ(framer.Add(Bytes(noise)), 0);
    EXPECT_EQ(framer.Add(Bytes(noise)), 1) << "1200 bytes without a line end: one cut line";
    EXPECT_TRUE(AllLines(framer).empty());
    // The end of the cut line is itself split over two reads. The framer has to recognise it while
    // discarding, or #Done would be lost with the noise.
    EXPECT_EQ(framer.Add(Bytes(noise + "\r")), 0) << "still the same line: no second cut";
    EXPECT_EQ(framer.Add(Bytes("\n#Done\r\n")), 0);
    EXPECT_EQ(AllLines(framer), std::vector<std::string>{"#Done\r\n"}) << "the rest of the cut line is dropped";
    EXPECT_LE(framer.Pending(), VehicleReaderFramer::kBufferSize);

    // A line that fills the buffer exactly with its line end is whole; one byte more is cut.
    const std::string longest = "#" + std::string(997, 'L') + "\r\n";
    // 1 + 997 + 2 = 1000 bytes fit; the 998 letters below make 1001.
    EXPECT_EQ(framer.Add(Bytes(longest)), 0);
    EXPECT_EQ(AllLines(framer), std::vector<std::string>{longest});
    EXPECT_EQ(framer.Add(Bytes("#" + std::string(998, 'L') + "\r\n#Done\r\n")), 1);
    EXPECT_EQ(AllLines(framer), std::vector<std::string>{"#Done\r\n"});
}

TEST(VehicleReaderModelReply, VersionAndSerialAreTakenFromTheirMarksAndNeverPastTheLine) {
    struct Case {
        const char* name;
        std::string line;
        std::optional<std::string> version;
        bool cutShort;
        std::optional<int> number;
        std::optional<std::string> serial;
    };
    // The version needs nine characters after the separator behind Ver: "2.15 abcd" has nine,
    // "2.15 abc" has eight and counts as cut short. The number is the part before the point times
    // 100 plus the part after it, so 2.15 gives 215 and 3.1 gives 301. A cut version is an empty
    // string, while nullopt means no Ver or no blank within the nine.
    const Case cases[] = {
        {"the reader's reply", "#Model Bexlor-500 Ver 2.15 SN 1234\r\n", "2.15", false, 215, "SN 1234\r\n"},
        {"any separator", "#Model X Ver:3.1 rest of it", "3.1", false, 301, std::nullopt},
        {"no point: text only", "#Model X Ver 215 SN9\r\n", "215", false, std::nullopt, "SN9\r\n"},
        {"no blank in nine characters", "#Model X Ver 1234567890 SN 5\r\n", std::nullopt, false, std::nullopt,
         "SN 5\r\n"},
        {"exactly nine characters after Ver", "#Model X Ver 2.15 abcd", "2.15", false, 215, std::nullopt},
        {"eight characters after Ver", "#Model X Ver 2.15 abc", std::string(), true, std::nullopt, std::nullopt},
        {"cut short after Ver", "#Model X Ver 2.1", std::string(), true, std::nullopt, std::nullopt},
        {"Ver at the very end", "#Model X Ver", std::string(), true, std::nullopt, std::nullopt},
        {"no Ver", "#Model X SN 77", std::nullopt, false, std::nullopt, "SN 77"},
        {"empty", "", std::nullopt, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line alone in its buffer: a read past its end would be seen by the address sanitizer.
        const std::unique_ptr<char[]> exact(new char[c.line.size() + 1]);
        std::copy(c.line.begin(), c.line.end(), exact.get());
        const ModelReply reply = ParseModelReply(std::string_view(exact.get(), c.line.size()));
        EXPECT_EQ(reply.version, c.version);
        EXPECT_EQ(reply.versionCutShort, c.cutShort);
        EXPECT_EQ(reply.versionNumber, c.number);
        EXPECT_EQ(reply.serial, c.serial);
    }
}

}  // namespace
}  // namespace devices
