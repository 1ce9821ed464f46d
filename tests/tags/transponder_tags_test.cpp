#include "tags/transponder_tags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"
#include "tests/support/recording_sound.h"
#include "tests/support/track_store_fixture.h"
#include "tests/tags/intake_test_support.h"

namespace tags {
namespace {

// CRC-8 by long division: the remainder of M(x) * x^8 modulo x^8 + x^7 + x^2 + 1, bit by bit, written
// apart from the table method under test.
int ReferenceCrc(const std::vector<int>& messageBits) {
    unsigned value = 0;
    std::vector<int> bits = messageBits;
    // The eight zeros are the multiplication by x^8. Without them the last eight message bits
    // would never be divided.
    bits.insert(bits.end(), 8, 0);
    for (const int bit : bits) {
        value = value << 1 | static_cast<unsigned>(bit);
        // The value is below 0x100 before each shift, so it is at most 0x1FF after it, and the XOR
        // clears bit 8 again. A message of one 1 bit reaches 0x100 on the last added zero and
        // leaves 0x185 ^ 0x100 = 0x85, which is entry 1 of the table.
        if ((value & 0x100u) != 0) value ^= 0x185u;
    }
    return static_cast<int>(value);
}

// Takes each digit from its highest bit down, so "A5" with a count of 8 gives 1,0,1,0,0,1,0,1. The
// text must hold a digit for every four bits asked for, and letters must be upper case.
std::vector<int> BitsOfHex(const std::string& hex, int count) {
    std::vector<int> bits;
    for (int i = 0; i < count; ++i) {
        const char c = hex[static_cast<std::size_t>(i / 4)];
        const int digit = c <= '9' ? c - '0' : c - 'A' + 10;
        bits.push_back((digit >> (3 - i % 4)) & 1);
    }
    return bits;
}

// Fills the text from its right end, so short values keep their leading zeros and bits above the
// last wanted digit are dropped: 0xA5 with 4 digits gives "00A5".
std::string HexOf(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 15u];
    return text;
}

TEST(TransponderCrcTest, TableBeginsAsPublished) {
    const auto& table = TransponderCrcTable();
    const std::vector<int> first(table.begin(), table.begin() + 8);
    // Entry 2 is entry 1 shifted once and reduced: 0x85 doubled is 0x10A, and 0x10A ^ 0x185 = 0x8F
    // = 143. Entry 3 is the XOR of entries 1 and 2, 0x85 ^ 0x8F = 10.
    EXPECT_EQ(first, (std::vector<int>{0, 133, 143, 10, 155, 30, 20, 145}));
    EXPECT_EQ(table[1], 0x85);
}

TEST(TransponderCrcTest, AllZeroMessageHasCrcZero) { EXPECT_EQ(TransponderCrc("0000000000000"), 0); }

TEST(TransponderCrcTest, AgreesWithLongDivision) {
    std::uint64_t seed = 0x9E3779B97F4A7C15u;
    for (int n = 0; n < 300; ++n) {
        // The seed is fixed, so every run tests the same 300 messages and a failure can be
        // repeated.
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const std::string hex = HexOf(seed >> 12, 13);  // 52 bits
        ASSERT_EQ(TransponderCrc(hex), ReferenceCrc(BitsOfHex(hex, 52))) << hex;
    }
    // Single bits at the end of the message, where a table method can go wrong.
    for (int bit = 48; bit < 52; ++bit) {
        std::vector<int> bits(52, 0);
        bits[static_cast<std::size_t>(bit)] = 1;
        // Bit 0 is the leftmost of the 52, so bit 48 becomes 1 << 3 and a last digit of 8, and bit
        // 51 a last digit of 1.
        const std::string hex = HexOf(std::uint64_t{1} << (51 - bit), 13);
        EXPECT_EQ(TransponderCrc(hex), ReferenceCrc(bits)) << hex;
    }
}

TEST(TransponderCrcTest, OnlyTheFirst13UpperCaseDigitsCount) {
    EXPECT_EQ(TransponderCrc("0123456789ABCDEF"), TransponderCrc("0123456789ABC"));
    // Lower-case letters count as the digit 0, and a text shorter than 13 digits counts as if
    // filled up with zeros on the right.
    EXPECT_EQ(TransponderCrc("01234567abcde"), TransponderCrc("0123456700000"));
    EXPECT_EQ(TransponderCrc("0123"), TransponderCrc("0123000000000"));
}

TEST(TransponderAsciiTest, SixBitCharactersOfTheFirst60Bits) {
    const std::string text = "HELLO W 9";  // 9 characters and a blank (value 0)
    std::uint64_t bits = 0;
    for (int i = 0; i < 10; ++i) {
        const char c = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
        // Ten characters of six bits fill the 60 bits, or 15 hex digits, exactly. "H" is 72 - 32 =
        // 40. The "FFFF" added below lies past them and must not show.
        bits = bits << 6 | static_cast<std::uint64_t>(c == ' ' ? 0 : c - 32);
    }
    EXPECT_EQ(TransponderAscii(HexOf(bits, 15) + "FFFF"), "HELLO W 9 ");
    EXPECT_EQ(TransponderAscii(""), std::string(10, ' '));
}

TEST(TransponderHexTextTest, SameBitsInEveryEncoding) {
    const auto bytes = intaketest::TagBits().Set(0, 2, 2).Set(5, 14, 9999).Set(52, 8, 0xA5).SixBitBytes();
    RawTagRead read{};
    read.encoding = kEncodingSixBitBytes;
    std::copy(bytes.begin(), bytes.end(), read.data);
    read.length = static_cast<std::int32_t>(bytes.size());
    const std::string fromBytes = TransponderHexText(read);
    ASSERT_EQ(fromBytes.size(), 15u);
    // Bit 52 starts hex digit 52 / 4 = 13, counted from 0.
    EXPECT_EQ(fromBytes.substr(13), "A5") << "bits 52-59 are the last two digits";

    RawTagRead text{};
    text.encoding = kEncodingSixBitText;
    for (std::size_t i = 0; i < bytes.size(); ++i) text.data[i] = static_cast<std::uint8_t>(bytes[i] + 32);
    text.length = static_cast<std::int32_t>(bytes.size());
    EXPECT_EQ(TransponderHexText(text), fromBytes);

    RawTagRead hex{};
    hex.encoding = kEncodingHexText;
    // The hex encoding has one character before its first 15 digits, then a separator and 15 more
    // digits. Only the first group carries the bits compared here.
    const std::string hexText = "X" + fromBytes + "-000000000000000";
    std::copy(hexText.begin(), hexText.end(), hex.data);
    hex.length = static_cast<std::int32_t>(hexText.size());
    EXPECT_EQ(TransponderHexText(hex), fromBytes);

    read.length = 500;  // a length past the data is clamped
    EXPECT_EQ(TransponderHexText(read), fromBytes);
}

class TransponderReadTest : public ::testing::Test {
  protected:
    // The members are built in the order of their declaration: the store first, as the format
    // table and the decoder take its diagnostics, and the table before the decoder that refers to
    // it.
    TransponderReadTest() : formats(store->diag), decoder(formats, store->diag) { formats.BuildTagFormats(7); }

    // A transponder read of type 1, guideway 3, tag id bits 100, with the given CRC bits.
    void Read(int crcBits) {
        const auto bytes =
            intaketest::TagBits().Set(0, 2, 1).Set(2, 3, 3).Set(5, 14, 100).Set(52, 8, crcBits).SixBitBytes();
        read = RawTagRead{};
        read.inUse = 1;
        read.encoding = kEncodingSixBitBytes;
        std::copy(bytes.begin(), bytes.end(), read.data);
        read.length = static_cast<std::int32_t>(bytes.size());
        tag = core::DecodedTagRecord{};
        // A failed assertion here leaves only this helper, not the test that called it, so the
        // handler is then skipped and the test's own checks run on the decoder's output.
        ASSERT_EQ(decoder.DecodeTagData(read.data, tag, read.encoding, read.length), core::kKindTransponderTag);
        std::copy(read.data, read.data + core::kTagRawDataSize, tag.rawData);
        TransponderTags handler(store->diag, *store->vehicles, store->shell, sound);
        tag = handler.NewTTCTagRead(tag, read);
    }
    // The CRC covers bits 0-51 only, as bits 52-59 carry the CRC itself. The fields must stay the
    // same as those in Read. Bit i sits in byte i / 6 at place 5 - i % 6, so bit 7 is place 4 of
    // byte 1.
    int MessageCrc() {
        const auto bytes = intaketest::TagBits().Set(0, 2, 1).Set(2, 3, 3).Set(5, 14, 100).SixBitBytes();
        std::vector<int> bits;
        for (int i = 0; i < 52; ++i) bits.push_back((bytes[static_cast<std::size_t>(i / 6)] >> (5 - i % 6)) & 1);
        return ReferenceCrc(bits);
    }
    std::string Field(int i) const { return std::string(core::TextOf(tag.fieldText[i])); }

    std::unique_ptr<testsupport::TrackStoreFixture> store = std::make_unique<testsupport::TrackStoreFixture>();
    TagFormatTable formats;
    TagDecoder decoder;
    testsupport::RecordingSound sound;
    RawTagRead read{};
    core::DecodedTagRecord tag{};
};

TEST_F(TransponderReadTest, MatchingCrcIsOk) {
    const int crc = MessageCrc();
    store->vehicles->LastVehicleId().Set(std::vector<std::uint8_t>{1, 0, 2});
    Read(crc);
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", crc);
    EXPECT_EQ(Field(0), "1");
    EXPECT_EQ(Field(1), "3");
    EXPECT_EQ(Field(2), "100") << "the raw value of the tag id bits";
    EXPECT_EQ(Field(3), hex);
    EXPECT_EQ(Field(4), hex);
    EXPECT_EQ(Field(5), "Ok");
    const std::string log = store->dir.Read("tag data.txt");
    EXPECT_NE(log.find(std::string("TTC,\"1\",\"3\",\"100\",\"") + hex + "\",\"" + hex + "\",\"Ok\"\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(sound.Played(), std::vector<std::string>{std::string(platform::kReadSound)});

    const core::RailVehicleRecord shown = store->vehicles->Displayed().GetDisplayedVehicle();
    EXPECT_STREQ(shown.tag.fieldText[5], "Ok");
    EXPECT_EQ(store->shell.CurrentScreen(), 1);
    for (const core::RailVehicleRecord& r : store->vehicles->RailCarTable()) ASSERT_EQ(r.inUse, 0) << "nothing stored";
    EXPECT_TRUE(store->vehicles->LastVehicleId().Equals(std::vector<std::uint8_t>{1, 0, 2}));
}

TEST_F(TransponderReadTest, WrongCrcIsNotOk) {
    const int crc = MessageCrc();
    // Flipping one bit gives a value that surely differs and still fits the eight CRC bits. As the
    // two now differ, the checks also tell the carried CRC in field 3 from the computed one in
    // field 4.
    const int wrong = crc ^ 0x10;
    Read(wrong);
    char carried[4];
    char computed[4];
    std::snprintf(carried, sizeof carried, "%02X", wrong);
    std::snprintf(computed, sizeof computed, "%02X", crc);
    EXPECT_EQ(Field(3), carried);
    EXPECT_EQ(Field(4), computed);
    EXPECT_EQ(Field(5), "Not Ok");
}

// The handler must put back the raw id over the decoder's text, here "0" over "1". The carried CRC
// bits are zero as well, so they agree with the remainder of a message without a set bit.
TEST_F(TransponderReadTest, ZeroTagIdShowsZero) {
    const auto bytes = intaketest::TagBits().SixBitBytes();
    read = RawTagRead{};
    read.encoding = kEncodingSixBitBytes;
    std::copy(bytes.begin(), bytes.end(), read.data);
    read.length = static_cast<std::int32_t>(bytes.size());
    ASSERT_EQ(decoder.DecodeTagData(read.data, tag, read.encoding, read.length), core::kKindTransponderTag);
    ASSERT_EQ(Field(2), "1") << "the decoder adds 1";
    TransponderTags handler(store->diag, *store->vehicles, store->shell, sound);
    tag = handler.NewTTCTagRead(tag, read);
    EXPECT_EQ(Field(2), "0");
    EXPECT_EQ(Field(5), "Ok") << "an all-zero message has CRC 0";
}

}  // namespace
}  // namespace tags
