// Transponder (TTC) reads under customer code 7: the CRC check and what a read shows and logs. The tags are
// built bit by bit here, with a CRC computed here, so that the program's CRC is checked against an
// independent one. Through scripts run by the built aei-reader.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;

// Data bits 0-59 of a transponder, delivered as the handheld's reader does: ten six-bit values (most
// significant bit first), then ten empty ones.
class TransponderBits {
  public:
    TransponderBits& Set(int first, int count, std::uint32_t value) {
        for (int k = 0; k < count; ++k) bits_.at(static_cast<std::size_t>(first + k)) = (value >> (count - 1 - k)) & 1u;
        return *this;
    }
    // CRC-8, polynomial x^8 + x^7 + x^2 + 1, most significant bit first, initial value 0, over bits 0-51.
    int Crc() const {
        int reg = 0;
        for (int i = 0; i < 52; ++i) {
            const int feedback = ((reg >> 7) & 1) ^ bits_[static_cast<std::size_t>(i)];
            reg = (reg << 1) & 0xFF;
            if (feedback) reg ^= 0x85;
        }
        return reg;
    }
    std::string HexWord() const {
        std::string word = "hex:";
        for (int byte = 0; byte < 20; ++byte) {
            int value = 0;
            for (int k = 0; k < 6 && byte < 10; ++k) value = value * 2 + bits_[static_cast<std::size_t>(byte * 6 + k)];
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", value & 0x3F);
            word += hex;
        }
        return word;
    }

  private:
    std::array<int, 60> bits_{};
};

struct TransponderCase {
    const char* name;
    int type, guideway, tagId;
    std::uint32_t middle;  // bits 19-51
    int crcOffset;         // added to the right CRC for the tag's own CRC bits
    const char* status;
};

std::string Hex2(int value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

TEST(ReaderTransponderTest, TheTagsCrcIsCheckedShownAndLogged) {
    const std::vector<TransponderCase> cases = {
        {"right CRC", 2, 5, 1234, 0x1ABCDEF5u, 0, "Ok"},
        {"CRC one off", 2, 5, 1234, 0x1ABCDEF5u, 1, "Not Ok"},
        {"tag ID bits 0", 1, 0, 0, 0x00000001u, 0, "Ok"},
        {"every message bit set, wrong CRC", 3, 7, 16383, 0xFFFFFFFFu, 0x55, "Not Ok"},
    };
    for (const TransponderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TransponderBits bits;
        bits.Set(0, 2, c.type).Set(2, 3, c.guideway).Set(5, 14, c.tagId).Set(19, 32, c.middle).Set(51, 1, c.middle & 1);
        const int crc = bits.Crc();
        const int tagCrc = (crc + c.crcOffset) & 0xFF;
        bits.Set(52, 8, static_cast<std::uint32_t>(tagCrc));

        ReaderSession session;
        const ReaderRun run = session.RunScript("read " + bits.HexWord() + "\nstate\n", {"--customer-code", "7"});
        ASSERT_EQ(run.status, 0) << run.err;
        const jsontest::Value& state = run.LastState();

        const std::string expectedLine = "TTC,\"" + std::to_string(c.type) + "\",\"" + std::to_string(c.guideway) +
                                         "\",\"" + std::to_string(c.tagId) + "\",\"" + Hex2(tagCrc) + "\",\"" +
                                         Hex2(crc) + "\",\"" + c.status + "\"";
        const auto lines = readertest::LinesWith(session.ReadData("tag data.txt"), "TTC,");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(expectedLine), std::string::npos) << lines[0] << "\nexpected " << expectedLine;

        // Shown as the displayed vehicle's tag, but never stored nor put on a track.
        const std::vector<std::string> fields = jsontest::Texts(state["displayedVehicle"]["fieldText"]);
        ASSERT_GE(fields.size(), 6u);
        EXPECT_EQ(fields[3], Hex2(tagCrc));
        EXPECT_EQ(fields[4], Hex2(crc));
        EXPECT_EQ(fields[5], c.status);
        EXPECT_FALSE(state["displayedVehicle"]["inUse"].boolean);
        EXPECT_EQ(state["vehicleCount"].number, 0);
        EXPECT_EQ(state["currentScreen"].number, 1);
        ASSERT_EQ(run.Of("sound").size(), 1u);
        EXPECT_EQ(run.Of("sound")[0]["name"].text, "\\WINDOWS\\voicebeep.WAV");
    }
}

TEST(ReaderTransponderTest, ATransponderReadLeavesTheTrackInventoryAlone) {
    ReaderSession session;
    TransponderBits bits;
    bits.Set(0, 2, 1).Set(5, 14, 77);
    bits.Set(52, 8, static_cast<std::uint32_t>(bits.Crc()));
    // Under customer code 7 a railcar is still a vehicle; the railcar starts the vehicle table.
    const ReaderRun run =
        session.RunScript("read " + readertest::Railcar("UP", 9) + "\nwait 2\nread " + bits.HexWord() + "\nstate\n",
                          {"--customer-code", "7"});
    ASSERT_EQ(run.status, 0) << run.err;
    const jsontest::Value& state = run.LastState();
    EXPECT_EQ(state["vehicleCount"].number, 1);
    EXPECT_EQ(state["activeTracks"]["lastTrackUsed"].number, -1);
    EXPECT_EQ(readertest::LinesWith(session.ReadData("tag data.txt"), "TTC,").size(), 1u);
}

}  // namespace
