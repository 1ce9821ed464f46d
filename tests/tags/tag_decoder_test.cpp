#include "tags/tag_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "tests/tags/tag_test_support.h"

// Counts heap allocations while armed, to hold the decoder to its no-allocation contract.
namespace {
std::atomic<bool> gCountAllocations{false};
std::atomic<int> gAllocations{0};
}  // namespace

// Out of line, so that the compiler does not pair an inlined new with the free below.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (gCountAllocations.load()) gAllocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using core::DecodedTagRecord;
using tagtest::InitialValue;
using tagtest::ReferenceTag;
using tagtest::Text;

using Texts = std::vector<std::string>;

class TagDecoderTest : public ::testing::Test {
  protected:
    // Decodes the tag as the RF reader delivers it (encoding 4, 20 bytes) unless told otherwise.
    int Decode(const ReferenceTag& tag, int customerCode, int length = 20) {
        const auto bytes = tag.Bytes();
        return DecodeBytes(bytes.data(), customerCode, tags::kEncodingSixBitBytes, length);
    }
    int DecodeText(const std::string& text, int customerCode, int encoding) {
        std::array<std::uint8_t, 152> data{};
        std::memcpy(data.data(), text.data(), std::min<std::size_t>(text.size(), data.size()));
        return DecodeBytes(data.data(), customerCode, encoding, static_cast<int>(text.size()));
    }
    int DecodeBytes(const std::uint8_t* data, int customerCode, int encoding, int length) {
        table_.BuildTagFormats(customerCode);
        record_ = DecodedTagRecord{};
        return decoder_.DecodeTagData(data, record_, encoding, length);
    }
    Texts FieldTexts() const {
        Texts texts;
        for (int i = 0; i < record_.fieldCount && i < core::kTagFieldCount; ++i) texts.push_back(Text(record_, i));
        return texts;
    }
    void ExpectHead(int kind, int frame, int formatCode, int group, int fieldCount) const {
        EXPECT_EQ(record_.valid, 1);
        EXPECT_EQ(record_.kind, kind);
        EXPECT_EQ(record_.frameNumber, frame);
        EXPECT_EQ(record_.formatCode, formatCode);
        EXPECT_EQ(record_.equipmentGroup, group);
        EXPECT_EQ(record_.fieldCount, fieldCount);
    }

    tagtest::TestDiagnostics env_;
    tags::TagFormatTable table_{env_.diagnostics};
    tags::TagDecoder decoder_{table_, env_.diagnostics};
    DecodedTagRecord record_{};
};

// Railcar UP 12345, right side, 600 dm (the high 3 bits of the length at bit 94, the low 9 at bit 47),
// 4 axles, bearing code 1, platform code 2.
ReferenceTag RailcarTag(int group = 19) {
    ReferenceTag tag;
    tag.Set(0, 5, static_cast<std::uint64_t>(group))
        .Set(7, 19, InitialValue("UP", 4))
        .Set(26, 20, 12345)
        .Set(46, 1, 1)
        .Set(94, 3, 600 >> 9)
        .Set(47, 9, 600 & 511)
        .Set(56, 5, 4 - 1)
        .Set(65, 3, 1)
        .Set(68, 4, 2)
        .Set(118, 6, 51);
    return tag;
}

const Texts kRailcarTexts = {"UP  ", "12345", "Right", "600", "", "4", "1", "2"};

// Dynamic locomotive BNSF 4721; frame 2 when data bit 104 is set.
ReferenceTag DynamicLocomotiveTag(bool secondFrame) {
    ReferenceTag tag;
    tag.Set(0, 5, 5)
        .Set(7, 19, InitialValue("BNSF", 4))
        .Set(26, 20, 4721)
        .Set(46, 1, 0)
        .Set(47, 9, 220)
        .Set(56, 5, 6 - 1)
        .Set(65, 3, 2)
        .Set(68, 4, 9)
        .Set(72, 6, 10)
        .Set(78, 14, 12000)
        .Set(92, 12, 4000)
        .Set(104, 1, secondFrame ? 1 : 0)
        .Set(105, 1, 1)
        .Set(108, 4, 3)
        .Set(114, 2, 2)
        .Set(117, 1, 1)
        .Set(118, 6, 37);
    return tag;
}

TEST_F(TagDecoderTest, RailcarTagInEveryEncoding) {
    const ReferenceTag tag = RailcarTag();
    EXPECT_EQ(Decode(tag, 1), 0);
    ExpectHead(0, 1, 51, 19, 8);
    EXPECT_EQ(FieldTexts(), kRailcarTexts);

    EXPECT_EQ(DecodeText(tag.SixBitText(), 1, tags::kEncodingSixBitText), 0);
    EXPECT_EQ(FieldTexts(), kRailcarTexts);

    EXPECT_EQ(DecodeText(tag.HexText(), 1, tags::kEncodingHexText), 0);
    ExpectHead(0, 1, 51, 19, 8);
    EXPECT_EQ(FieldTexts(), kRailcarTexts);
}

struct FormatCase {
    const char* what;
    int customerCode;
    ReferenceTag tag;
    int result;
    int frame;
    int formatCode;
    int group;
    Texts texts;
};

TEST_F(TagDecoderTest, EachFormatDecodesItsFields) {
    ReferenceTag locomotive;
    locomotive.Set(0, 5, 5)
        .Set(7, 19, InitialValue("BNSF", 4))
        .Set(26, 20, 4721)
        .Set(47, 9, 220)
        .Set(56, 5, 5)
        .Set(65, 3, 2)
        .Set(118, 6, 51);
    ReferenceTag endOfTrain;
    endOfTrain.Set(0, 5, 6)
        .Set(7, 19, InitialValue("ABCD", 4))
        .Set(26, 20, 77)
        .Set(46, 2, 2)
        .Set(48, 1, 1)
        .Set(118, 6, 51);
    ReferenceTag container;
    container.Set(0, 5, 10)
        .Set(7, 19, InitialValue("MSCU", 4))
        .Set(26, 20, 123456)
        .Set(46, 4, 7)
        .Set(50, 11, 1219)  // runs across the gap: bits 50-59 and 64
        .Set(65, 9, 259)
        .Set(74, 7, 44)
        .Set(81, 7, 21)
        .Set(88, 9, 255)
        .Set(97, 7, 40)
        .Set(104, 2, 1)
        .Set(118, 6, 51);
    ReferenceTag transponder;  // format code 0
    transponder.Set(0, 2, 2).Set(2, 3, 5).Set(5, 14, 99).Set(52, 8, 200);
    ReferenceTag sara;
    sara.SetText(0, "WAGONS ZA 12345678 N");
    ReferenceTag renamed = RailcarTag();
    renamed.Set(72, 5, 'K' - 'A');
    ReferenceTag chassis;
    chassis.Set(0, 5, 27).Set(7, 19, InitialValue("TRAC", 4)).Set(26, 20, 555).Set(118, 6, 51);
    ReferenceTag genset;
    genset.Set(0, 5, 8).Set(7, 19, InitialValue("ABCD", 4)).SetText(26, "GS1234").Set(118, 6, 51);
    ReferenceTag initialZero = RailcarTag();
    initialZero.Set(7, 19, 0);

    const FormatCase cases[] = {
        {"locomotive", 1, locomotive, 1, 1, 51, 5, {"BNSF", "4721", "Left", "220", "6", "2"}},
        {"end-of-train device", 1, endOfTrain, 3, 1, 51, 6, {"ABCD", "77", "2", "Right"}},
        {"dynamic locomotive, frame 1",
         1,
         DynamicLocomotiveTag(false),
         4,
         1,
         37,
         5,
         {"BNSF", "4721", "Left", "220", "6", "2", "9", "1066", "12000", "4000", "1", "3", "2", "1"}},
        {"dynamic locomotive, frame 2: only the fields of both frames",
         1,
         DynamicLocomotiveTag(true),
         4,
         2,
         37,
         5,
         {"BNSF", "4721", "Left", "", "", "", "", "", "", "", "1", "", "", "1"}},
        {"container",
         1,
         container,
         5,
         1,
         51,
         10,
         {"MSCU", "123456", "7", "1219", "259", "244", "22", "300", "40", "1"}},
        {"non-revenue vehicle", 1, RailcarTag(14), 6, 1, 51, 14, kRailcarTexts},
        {"initial value 0", 1, initialZero, 0, 1, 51, 19, {"A   ", "12345", "Right", "600", "", "4", "1", "2"}},
        {"transponder under code 7",
         7,
         transponder,
         203,
         1,
         0,
         99,
         {"2", "5", "100", "200", "0", "200", "1", "45", "0", "0"}},
        {"railcar under code 11, with its owner letter",
         11,
         renamed,
         0,
         1,
         51,
         19,
         {"UP  ", "12345", "Right", "600", "", "4", "1", "2", "K"}},
        {"chassis under code 18", 18, chassis, 7, 1, 51, 27, {"TRAC", "555"}},
        {"generator set under code 18 (text across the gap)", 18, genset, 8, 1, 51, 8, {"ABCD", "GS1234"}},
        {"chassis group without code 18: ASCII",
         1,
         chassis,
         2,
         1,
         0,
         27,
         {chassis.SixBitText().substr(0, 10), chassis.SixBitText().substr(10)}},
        {"railcar under code 7", 7, RailcarTag(), 0, 1, 51, 19, kRailcarTexts},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.tag, c.customerCode), c.result);
        ExpectHead(c.result, c.frame, c.formatCode, c.group, static_cast<int>(c.texts.size()));
        EXPECT_EQ(FieldTexts(), c.texts);
    }
}

TEST_F(TagDecoderTest, SaraTagsUnderCustomerCode8) {
    ReferenceTag sara;
    sara.SetText(0, "WAGONS ZA 12345678 N");
    EXPECT_EQ(Decode(sara, 8), 5);
    ExpectHead(5, -1, 0, 99, 10);
    const Texts texts = FieldTexts();
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(Texts(texts.begin(), texts.begin() + 7), (Texts{"WAGONS", " ", "ZA", " ", "12345678", " ", "N"}));
    // The container's weight fields are still walked over the same bits.
    EXPECT_EQ(texts[7], std::to_string(sara.Get(88, 9) + 45));
    EXPECT_EQ(texts[8], std::to_string(sara.Get(97, 7)));
    EXPECT_EQ(texts[9], std::to_string(sara.Get(104, 2)));

    // Any bit of any delimiter makes it an ordinary tag (here one of no known format).
    for (int bit : {36, 41, 54, 59, 112, 117}) {
        ReferenceTag marked = sara;
        marked.Set(bit, 1, 1);
        EXPECT_EQ(Decode(marked, 8), 2) << bit;
        EXPECT_EQ(record_.frameNumber, 1) << bit;
    }
    // Without the three blank delimiters it is an ordinary tag.
    EXPECT_EQ(Decode(RailcarTag(), 8), 0);
    EXPECT_EQ(FieldTexts(), kRailcarTexts);
    // The delimiter test comes first: a railcar whose bits happen to be 0 there is read as a "SARA" tag.
    ReferenceTag blankRailcar;
    blankRailcar.Set(0, 5, 19).Set(7, 19, InitialValue("UP", 4)).Set(26, 10, 7).Set(56, 5, 1).Set(118, 6, 51);
    EXPECT_EQ(Decode(blankRailcar, 8), 5);
    EXPECT_EQ(record_.frameNumber, -1);
    EXPECT_EQ(Decode(blankRailcar, 1), 0);
    // A format code 0 tag that is no SARA tag still takes slot 5's layout, frame 1.
    ReferenceTag plain;
    plain.SetText(0, "ABCDEFGHIJKLMNOPQRS ");
    EXPECT_EQ(Decode(plain, 8), 5);
    ExpectHead(5, 1, 0, 0, 10);
}

TEST_F(TagDecoderTest, AnUnknownFormatIsAnAsciiTagOfTheTwentyCharacters) {
    // Format code 51 with equipment group 7: no such format. The first character carries group 7.
    const std::string text = "/ABCDEFGHIJKLMNOPQRS";
    ReferenceTag tag;
    tag.SetText(0, text);
    ASSERT_EQ(tag.Get(0, 5), 7u);
    ASSERT_EQ(tag.Get(118, 6), 51u);
    EXPECT_EQ(Decode(tag, 1), 2);
    ExpectHead(2, 1, 0, 7, 2);
    EXPECT_EQ(FieldTexts(), (Texts{"/ABCDEFGHI", "JKLMNOPQRS"}));
}

TEST_F(TagDecoderTest, TrackAndSpotTags) {
    const std::string track = "TRK201 05           ";
    const std::string spot = "SPOTA01             ";
    ReferenceTag trackTag;
    trackTag.SetText(0, track);
    ReferenceTag spotTag;
    spotTag.SetText(0, spot);

    // Six-bit values from the reader: recognised from field text 0, the record filled.
    EXPECT_EQ(Decode(trackTag, 1), 200);
    ExpectHead(200, 1, 0, 0, 2);
    EXPECT_EQ(FieldTexts(), (Texts{"TRK201 05 ", "          "}));
    EXPECT_EQ(Decode(spotTag, 1), 202);
    EXPECT_EQ(record_.kind, 202);
    EXPECT_EQ(Text(record_, 0), "SPOTA01   ");

    // Text input is recognised from its first characters and filled as the same ASCII tag.
    EXPECT_EQ(DecodeText(track, 1, tags::kEncodingSixBitText), 200);
    ExpectHead(200, 1, 0, 0, 2);
    EXPECT_EQ(FieldTexts(), (Texts{"TRK201 05 ", "          "}));
    EXPECT_EQ(DecodeText(spot, 1, tags::kEncodingSixBitText), 202);
    EXPECT_EQ(Text(record_, 0), "SPOTA01   ");
    EXPECT_EQ(DecodeText(track + "ABCDEFGHIJKL", 1, tags::kEncodingHexText), 200);
    EXPECT_EQ(record_.kind, 200);
    EXPECT_EQ(FieldTexts(), (Texts{"TRK201 05 ", "          "}));
    EXPECT_EQ(DecodeText("TRK", 1, tags::kEncodingSixBitText), 200);
    EXPECT_EQ(Text(record_, 0), "TRK       ");
    EXPECT_EQ(DecodeText("SPOT1", 1, tags::kEncodingSixBitBytes), 202);
    EXPECT_EQ(Text(record_, 0), "SPOT1     ");
}

TEST_F(TagDecoderTest, SiteEditionsNeverReportTrackOrSpotTags) {
    for (const std::string text : {"TRK201 05           ", "SPOTA01             "}) {
        SCOPED_TRACE(text);
        ReferenceTag tag;
        tag.SetText(0, text);
        EXPECT_EQ(Decode(tag, 7), 203);
        EXPECT_EQ(record_.kind, 203);
        EXPECT_EQ(record_.equipmentGroup, 99);
        EXPECT_EQ(DecodeText(text, 7, tags::kEncodingSixBitText), 203);
        EXPECT_EQ(Decode(tag, 8), 5);
        EXPECT_EQ(record_.kind, 5);
        EXPECT_EQ(DecodeText(text, 8, tags::kEncodingSixBitText), 5);
    }
}

TEST_F(TagDecoderTest, ShortReads) {
    const ReferenceTag railcar = RailcarTag();
    // Fewer than 16 bytes are not unpacked: blank ASCII texts, frame and group -1.
    for (int length : {15, 1, 0, -1, -1000}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(Decode(railcar, 1, length), 2);
        ExpectHead(2, -1, 0, -1, 2);
        EXPECT_EQ(FieldTexts(), (Texts{"          ", "          "}));
    }
    // 16 to 19 bytes are ASCII tags: the format code is never read.
    for (int length = 16; length <= 19; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(Decode(railcar, 1, length), 2);
        ExpectHead(2, 1, 0, 0, 2);
        const std::string text = railcar.SixBitText();
        EXPECT_EQ(Text(record_, 0), text.substr(0, 10));
        EXPECT_EQ(Text(record_, 1), text.substr(10, static_cast<std::size_t>(length - 10)) +
                                        std::string(static_cast<std::size_t>(20 - length), ' '));
    }
    // The same holds for six-bit text input, which has the format code in its last character.
    EXPECT_EQ(DecodeText(railcar.SixBitText().substr(0, 19), 1, tags::kEncodingSixBitText), 2);
    EXPECT_EQ(record_.formatCode, 0);
    // A null data pointer is no data.
    EXPECT_EQ(DecodeBytes(nullptr, 1, tags::kEncodingSixBitBytes, 20), 2);
    ExpectHead(2, -1, 0, -1, 2);
}

TEST_F(TagDecoderTest, CharactersOutsideTheEncodingCountAsZero) {
    const ReferenceTag railcar = RailcarTag();

    // Bytes keep their low six bits; bytes of 128 and more are 0.
    auto bytes = railcar.Bytes();
    for (int i = 0; i < 20; ++i) bytes[static_cast<std::size_t>(i)] |= 64;
    EXPECT_EQ(DecodeBytes(bytes.data(), 1, tags::kEncodingSixBitBytes, 20), 0);
    EXPECT_EQ(FieldTexts(), kRailcarTexts);
    bytes = railcar.Bytes();
    bytes[19] |= 128;  // the format code character
    EXPECT_EQ(DecodeBytes(bytes.data(), 1, tags::kEncodingSixBitBytes, 20), 2);

    // Six-bit text: lower-case letters and control characters are blanks; the text ends at a zero byte.
    EXPECT_EQ(DecodeText("abc\tEFGHIJKLMNOPQRS", 1, tags::kEncodingSixBitText), 2);
    EXPECT_EQ(Text(record_, 0), "    EFGHIJ");
    std::string cut = "ABCDEFGHIJKLMNOPQRST";
    cut[12] = '\0';
    EXPECT_EQ(DecodeText(cut, 1, tags::kEncodingSixBitText), 2);
    EXPECT_EQ(Text(record_, 1), "KL        ");

    // Hex text: only "0"-"9" and "A"-"F" count; a lower-case digit reads as "0".
    std::string lower = railcar.HexText();
    std::string zeroed = lower;
    for (std::size_t i = 1; i < lower.size(); ++i) {
        if (i == 16 || lower[i] < 'A' || lower[i] > 'F') continue;
        lower[i] = static_cast<char>(lower[i] - 'A' + 'a');
        zeroed[i] = '0';
    }
    ASSERT_NE(lower, railcar.HexText());
    const int lowerKind = DecodeText(lower, 1, tags::kEncodingHexText);
    const DecodedTagRecord fromLower = record_;
    EXPECT_EQ(DecodeText(zeroed, 1, tags::kEncodingHexText), lowerKind);
    EXPECT_EQ(std::memcmp(&fromLower, &record_, 236), 0);
    EXPECT_NE(FieldTexts(), kRailcarTexts);

    // An unknown encoding leaves every bit 0.
    EXPECT_EQ(DecodeBytes(railcar.Bytes().data(), 1, 1, 20), 2);
    EXPECT_EQ(FieldTexts(), (Texts{"          ", "          "}));
}

TEST_F(TagDecoderTest, ALengthPastTheReadIsCutToTheReadsData) {
    // Under the address sanitizer a read past the 152 bytes would stop the test.
    const auto bytes = RailcarTag().Bytes();
    auto* exact = new std::uint8_t[bytes.size()];
    std::memcpy(exact, bytes.data(), bytes.size());
    EXPECT_EQ(DecodeBytes(exact, 1, tags::kEncodingSixBitBytes, 100000), 0);
    EXPECT_EQ(FieldTexts(), kRailcarTexts);
    delete[] exact;

    // Text with no zero byte in it: the decoder stops at the end of the read, not at a terminator.
    auto* letters = new std::uint8_t[152];
    std::memset(letters, 'A', 152);
    EXPECT_EQ(DecodeBytes(letters, 1, tags::kEncodingSixBitText, 153), 2);
    EXPECT_EQ(FieldTexts(), (Texts{"AAAAAAAAAA", "AAAAAAAAAA"}));
    EXPECT_EQ(DecodeBytes(letters, 1, tags::kEncodingHexText, 1 << 30), 2);
    delete[] letters;
}

TEST_F(TagDecoderTest, GarbageNeverEscapesTheRecord) {
    std::mt19937 random(20250321);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(-5, 200);
    std::uniform_int_distribution<int> encoding(-1, 5);
    const int codes[] = {1, 7, 8, 11, 18};
    for (int round = 0; round < 3000; ++round) {
        const int customerCode = codes[round % 5];
        table_.BuildTagFormats(customerCode);
        std::vector<std::uint8_t> data(152);
        // Mostly six-bit text and text-like bytes, so that many reads find a format.
        for (auto& b : data) b = static_cast<std::uint8_t>(round % 3 == 0 ? byte(random) : 32 + byte(random) % 64);
        if (round % 7 == 0) std::memcpy(data.data(), round % 2 ? "TRK" : "SPOT", round % 2 ? 3 : 4);
        const int n = std::min(length(random), 152);
        DecodedTagRecord tag;
        std::memset(&tag, 0xAB, sizeof tag);
        const int kind = decoder_.DecodeTagData(data.data(), tag, encoding(random), n);

        ASSERT_TRUE((kind >= 0 && kind < 40) || kind == 200 || kind == 202 || kind == 203) << kind;
        ASSERT_EQ(tag.kind, kind);
        ASSERT_EQ(tag.valid, 1);
        ASSERT_GE(tag.fieldCount, 0);
        ASSERT_LE(tag.fieldCount, 20);
        for (int f = 0; f < 20; ++f) ASSERT_NE(std::memchr(tag.fieldText[f], 0, 11), nullptr) << f;
        // Offsets 236 and beyond belong to the vehicle reader and the intake.
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&tag);
        for (std::size_t i = 236; i < sizeof tag; ++i) ASSERT_EQ(raw[i], 0xAB) << i;
    }
}

TEST_F(TagDecoderTest, DecodingAllocatesNothingAndLeavesTheTraceAsItFoundIt) {
    table_.BuildTagFormats(1);
    const auto bytes = DynamicLocomotiveTag(false).Bytes();
    env_.diagnostics.EnterFunction("Caller");
    gAllocations = 0;
    gCountAllocations = true;
    const int kind = decoder_.DecodeTagData(bytes.data(), record_, tags::kEncodingSixBitBytes, 20);
    const int textKind = decoder_.DecodeTagData(reinterpret_cast<const std::uint8_t*>("TRK201 05           "), record_,
                                                tags::kEncodingSixBitText, 20);
    gCountAllocations = false;
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(textKind, 200);
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(env_.diagnostics.RecentFunctions(), std::vector<std::string>{"Caller"});
}

TEST(DecodedFormatSlotTest, KindsMapToTheLayoutOfTheirTexts) {
    EXPECT_EQ(tags::DecodedFormatSlot(0), 0);
    EXPECT_EQ(tags::DecodedFormatSlot(39), 39);
    EXPECT_EQ(tags::DecodedFormatSlot(200), 2);
    EXPECT_EQ(tags::DecodedFormatSlot(202), 2);
    EXPECT_EQ(tags::DecodedFormatSlot(203), 5);
    EXPECT_EQ(tags::DecodedFormatSlot(40), -1);
    EXPECT_EQ(tags::DecodedFormatSlot(201), -1);
}

}  // namespace
