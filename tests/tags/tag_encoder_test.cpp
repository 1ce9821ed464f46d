/*
 * Checks that the tag encoder puts each value in the right bits, and that the decoder reads the
 * same values back. A few tests compare an encoded tag with a reference tag built by hand from bit
 * positions, which catches mistakes that encoder and decoder could share. The broader tests walk
 * the format tables of several customer codes, take sample values from SamplesFor, encode them and
 * decode the result. Encoder and decoder depend on one shared format table, so the table must be
 * built for the right customer code before a format is fetched or a tag is decoded. The last tests
 * cover refused input and addressing a field by number.
 */
#include "tags/tag_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "tags/tag_bits.h"
#include "tags/tag_decoder.h"
#include "tests/tags/tag_test_support.h"

namespace {

using core::DecodedTagRecord;
using tags::EncodeTagData;
using tags::FieldValue;
using tags::TagFormat;
using tagtest::InitialValue;
using tagtest::ReferenceTag;
using tagtest::Text;

class TagEncoderTest : public ::testing::Test {
  protected:
    // Rebuilds the shared table, so a later Decode works with this customer code as well. An
    // unknown name is a non-fatal failure that goes on with slot 0, which keeps -1 from being used
    // as a slot index.
    TagFormat Format(int customerCode, const std::string& name) {
        table_.BuildTagFormats(customerCode);
        const int slot = table_.FindFormatByName(name);
        EXPECT_GE(slot, 0) << name;
        return table_.GetTagFormatData(slot < 0 ? 0 : slot);
    }
    // Decodes an encoded tag the way the RF reader delivers it.
    int Decode(const tags::EncodedTag& tag, DecodedTagRecord& record) const {
        // The last argument is the number of six-bit values in the tag, 20, which matches the 40
        // hex digits checked in the railcar test.
        return decoder_.DecodeTagData(tag.values.data(), record, tags::kEncodingSixBitBytes, 20);
    }

    // The order of these three members matters: C++ initialises them as declared, the table takes
    // the diagnostics, and the decoder takes both.
    tagtest::TestDiagnostics env_;
    tags::TagFormatTable table_{env_.diagnostics};
    tags::TagDecoder decoder_{table_, env_.diagnostics};
};

TEST_F(TagEncoderTest, ARailcarMatchesTheTagBuiltBitByBit) {
    // Length is stored in two pieces, 3 high bits and 9 low bits, so 600 is chosen to need both:
    // 600 = 1 * 512 + 88 puts 1 in the high part and 88 in the low part.
    const auto result = EncodeTagData(Format(1, "Railcar"), {{"Equipment Initial", "UP"},
                                                             {"Car Number", "12345"},
                                                             {"Side", "Right"},
                                                             {"Length", "600"},
                                                             {"Axles", "4"},
                                                             {"Bearing Code", "1"},
                                                             {"Platform Code", "2"}});
    ASSERT_TRUE(result.ok) << result.error;
    const ReferenceTag expected = tagtest::ReferenceRailcar();
    EXPECT_EQ(result.tag.SixBitText(), expected.SixBitText());
    // The expected hex text is worked out here from the reference values, two digits a value with
    // the high digit first, so that HexText is not checked against itself.
    std::string hex;
    for (const std::uint8_t v : expected.Values()) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[v >> 4];
        hex += kDigits[v & 15];
    }
    EXPECT_EQ(result.tag.HexText(), hex);
    EXPECT_EQ(result.tag.HexText().size(), 40u);
}

// Group 5 at position 0 and format code 37 at position 118 come from the format, not from the
// given values, yet must appear in the tag. Frame 2 shows up as the single bit at 104, next to the
// Communication Fault bit at 105.
TEST_F(TagEncoderTest, TheSecondFrameOfADynamicLocomotiveSetsBit104) {
    const auto result = EncodeTagData(
        Format(1, "Locomotive Dynamic"),
        {{"Frame", "2"}, {"Equipment Initial", "BNSF"}, {"Locomotive Number", "4721"}, {"Communication Fault", "1"}});
    ASSERT_TRUE(result.ok) << result.error;
    ReferenceTag expected;
    expected.Set(0, 5, 5)
        .Set(7, 19, InitialValue("BNSF", 4))
        .Set(26, 20, 4721)
        .Set(104, 1, 1)
        .Set(105, 1, 1)
        .Set(118, 6, 37);
    EXPECT_EQ(result.tag.SixBitText(), expected.SixBitText());
}

TEST_F(TagEncoderTest, SiteFormatsCarryNoGroupBitsAndAFuelReadingIsInvertedExactly) {
    // Group 99 does not fit the five group bits: a format code 0 tag is only its fields.
    const auto ttc = EncodeTagData(Format(7, "TTC"), {{"Transponder Type", "2"}, {"Tag ID", "100"}});
    ASSERT_TRUE(ttc.ok) << ttc.error;
    ReferenceTag expected;
    // Tag ID 100 is expected as 99 because a number is stored as its distance from the field's
    // minimum, here 1. Transponder Type 2 is stored unchanged.
    expected.Set(0, 2, 2).Set(5, 14, 99);
    EXPECT_EQ(ttc.tag.SixBitText(), expected.SixBitText());

    const auto fuel = EncodeTagData(Format(1, "Locomotive Dynamic"), {{"Fuel in Gallons", "1066"}});
    ASSERT_TRUE(fuel.ok) << fuel.error;
    ReferenceTag withFuel;
    // The raw value for 1066 gallons is 10, since 10 + 10 * 105600 / 1000 = 10 + 1056. No Frame is
    // given, and the bit at 104 stays clear as for frame 1.
    withFuel.Set(0, 5, 5).Set(72, 6, 10).Set(118, 6, 37);
    EXPECT_EQ(fuel.tag.SixBitText(), withFuel.SixBitText());
}

// ---- Round trips of every field of every format of every edition ----

struct FieldSample {
    // The two texts differ where the encoder accepts a looser form than the decoder returns: in a
    // four-letter initial, "up" comes back as "UP" followed by two blanks.
    std::string given;
    std::string decoded;
};

// Start bits from the table go through ArrayPosition first, so that positions of different fields
// can be compared with each other.
int FieldPosition(const TagFormat& format, int field) { return tags::ArrayPosition(format.startBit[field]); }

// The array positions a field's value occupies (with its low part).
std::set<int> PositionsOf(const TagFormat& format, int field) {
    // A split field is two neighbouring rows with the same name, so the row after this one is
    // added when the names match. Railcar Length gives 3 + 9 = 12 positions. Called on the low row
    // itself, this returns only the low bits. The field must be a filled row, because cleared rows
    // hold 255 as start bit and as bit count.
    std::set<int> positions;
    auto add = [&](int f) {
        for (int k = 0; k < format.bitCount[f]; ++k) positions.insert(FieldPosition(format, f) + k);
    };
    add(field);
    if (field + 1 < tags::kFormatFields && tags::FieldNameOf(format, field + 1) == tags::FieldNameOf(format, field)) {
        add(field + 1);
    }
    return positions;
}

bool Overlap(const std::set<int>& a, const std::set<int>& b) {
    return std::any_of(a.begin(), a.end(), [&](int p) { return b.count(p) != 0; });
}

int TotalBits(const TagFormat& format, int field) { return static_cast<int>(PositionsOf(format, field).size()); }

// Limits are kept as text in the format table, and an empty text means that no limit is given, so
// the caller supplies the substitute. Other text must start with a number, or std::stoll throws.
long long TableNumber(const char* text, long long whenEmpty) { return *text ? std::stoll(text) : whenEmpty; }

// The division drops the fraction, so readings come in uneven steps: raw 9 gives 959 and raw 10
// gives 1066. A value between two steps has no raw form.
unsigned FuelReading(unsigned w) { return w + (w * 105600u) / 1000u; }

// Values that probe the ends and the middle of a field's range, and the text the decoder gives for each.
std::vector<FieldSample> SamplesFor(const TagFormat& format, int field) {
    // Must return at least one sample for any conversion found in the tables, since
    // AllFieldsOfAFormatAtOnce takes the last one without checking. The order of the samples
    // therefore decides what that test encodes.
    const int bits = TotalBits(format, field);
    const std::string name(tags::FieldNameOf(format, field));
    std::vector<FieldSample> samples;
    switch (format.conversion[field]) {
        case tags::kNumber:
        case tags::kNumberLength:
        case tags::kNumberLowPart: {
            const long long low = TableNumber(format.minimum[field], 0);
            // The top of the range is the smaller of what the bits can hold above the minimum and
            // the table's maximum. For the 12 bits of Railcar Length the bits give 0 + 4096 - 1 =
            // 4095. The substitute 2^40 lets the bit count decide when the table has no maximum.
            const long long high = std::min(low + (1ll << bits) - 1, TableNumber(format.maximum[field], 1ll << 40));
            for (long long v : {low, high, (low + high) / 2, low + 1}) {
                // Drops low + 1 when the range holds a single value. Repeated samples, as in a
                // one-bit field, do no harm.
                if (v <= high) samples.push_back({std::to_string(v), std::to_string(v)});
            }
            break;
        }
        case tags::kInitial: {
            // The length of the maximum text is the number of letters in the field, so "Z" means
            // one letter. It must not be empty, or n - 1 would wrap around. Short initials come
            // back padded with blanks to this length.
            const std::size_t n = std::strlen(format.maximum[field]);
            samples.push_back({"A", "A" + std::string(n - 1, ' ')});
            samples.push_back({std::string(n, 'Z'), std::string(n, 'Z')});
            if (n >= 3) samples.push_back({"up", "UP" + std::string(n - 2, ' ')});
            // A blank inside an initial is allowed, unlike a leading one, which the refusal test
            // expects to be rejected.
            if (n >= 4) samples.push_back({"Q K", "Q K" + std::string(n - 3, ' ')});
            break;
        }
        case tags::kSixBitText: {
            // A character takes six bits, and the samples stop at ten characters. The 13-character
            // source text below is long enough for that limit.
            const std::size_t n = std::min(format.bitCount[field] / 6, 10);
            if (name == "Delimiter") {
                // A "SARA" tag is one only while its delimiters are blank.
                samples.push_back({" ", " "});
                break;
            }
            const std::string full = std::string("Z9-_#@ABCDEFG").substr(0, n);
            samples.push_back({full, full});
            samples.push_back({"7", "7" + std::string(n - 1, ' ')});
            break;
        }
        case tags::kSide:
            samples = {{"Left", "Left"}, {"Right", "Right"}, {"right", "Right"}};
            break;
        case tags::kFuel:
            // Samples start from raw values, because only readings that some raw value yields can
            // be encoded. With six bits they are 0, 1066 and 6715, the last from 63 + 6652.
            for (unsigned raw : {0u, 10u, (1u << bits) - 1}) {
                samples.push_back({std::to_string(FuelReading(raw)), std::to_string(FuelReading(raw))});
            }
            break;
        default:
            ADD_FAILURE() << "no samples for conversion " << int(format.conversion[field]);
    }
    return samples;
}

// Only the row directly above counts. The SARA delimiters in rows 1, 3 and 5 share a name but are
// not neighbours, so they remain separate fields.
bool IsLowPart(const TagFormat& format, int field) {
    return field > 0 && tags::FieldNameOf(format, field) == tags::FieldNameOf(format, field - 1);
}

// How to name a field: by its name, or by number where the name is used by more than one field.
std::string Reference(const TagFormat& format, int field) {
    // Low parts are left out of the count, so Railcar Length counts once and goes by name, while a
    // SARA delimiter counts three times and becomes "#1", "#3" or "#5".
    int uses = 0;
    for (int i = 0; i < tags::FieldCountOf(format); ++i) {
        if (!IsLowPart(format, i) && tags::FieldNameOf(format, i) == tags::FieldNameOf(format, field)) ++uses;
    }
    return uses > 1 ? "#" + std::to_string(field) : std::string(tags::FieldNameOf(format, field));
}

bool InFrame(const TagFormat& format, int field, int frame) {
    const int f = format.frame[field];
    return f == tags::kBothFrames || f == frame;
}

TEST_F(TagEncoderTest, EveryFieldOfEveryFormatSurvivesARoundTrip) {
    int roundTrips = 0;
    for (int customerCode : {1, 7, 8, 11, 18}) {
        table_.BuildTagFormats(customerCode);
        for (int slot = 0; slot < tags::kFormatSlots; ++slot) {
            const TagFormat format = table_.GetTagFormatData(slot);
            if (format.inUse != 1) continue;
            // A tag with format code 0 carries no group, so the lookup uses 0 in place of the
            // table's 99 for TTC and SARA.
            const int group = format.formatCode == 0 ? 0 : format.equipmentGroup;
            // A format that a higher slot hides ("ASCII" under codes 7 and 8) never comes out of a decode.
            if (table_.FindTagFormat(format.formatCode, group) != slot) continue;
            // Under code 8 any tag with blanks at the three delimiter positions is a "SARA" tag, the blank
            // tags of this test included; the other formats are those of code 1 and tested there.
            if (customerCode == 8 && slot != 5) continue;
            // The decoder returns the slot number as the kind of tag, except for TTC under code 7,
            // which it reports as 203.
            const int expectedKind = customerCode == 7 && slot == 5 ? 203 : slot;
            const bool twoFrames = tags::IsTwoFrameFormatCode(format.formatCode);

            for (int frame : {1, 2}) {
                if (frame == 2 && !twoFrames) continue;
                std::vector<FieldValue> frameField;
                // Only two-frame formats accept a Frame value; for the others the encoder refuses
                // Frame 2, as the refusal test shows.
                if (twoFrames) frameField.push_back({"Frame", std::to_string(frame)});
                const auto blank = EncodeTagData(format, frameField);
                ASSERT_TRUE(blank.ok) << blank.error;
                // The blank tag of the same frame is the baseline for the fields that a sample
                // must leave alone.
                DecodedTagRecord baseline{};
                ASSERT_EQ(Decode(blank.tag, baseline), expectedKind) << tags::FormatNameOf(format);

                for (int field = 0; field < tags::FieldCountOf(format); ++field) {
                    // A low part is written through the row above it and is refused when addressed
                    // directly, as is a field that the chosen frame does not contain.
                    if (IsLowPart(format, field) || !InFrame(format, field, frame)) continue;
                    for (const FieldSample& sample : SamplesFor(format, field)) {
                        SCOPED_TRACE("code " + std::to_string(customerCode) + " " +
                                     std::string(tags::FormatNameOf(format)) + " frame " + std::to_string(frame) +
                                     " field " + Reference(format, field) + "=" + sample.given);
                        std::vector<FieldValue> values = frameField;
                        values.push_back({Reference(format, field), sample.given});
                        const auto encoded = EncodeTagData(format, values);
                        ASSERT_TRUE(encoded.ok) << encoded.error;
                        DecodedTagRecord record{};
                        ASSERT_EQ(Decode(encoded.tag, record), expectedKind);
                        // A SARA tag reports -1 as its frame number. Other one-frame formats
                        // report 1, the only frame the loop gives them.
                        EXPECT_EQ(record.frameNumber, customerCode == 8 && slot == 5 ? -1 : frame);
                        EXPECT_EQ(Text(record, field), sample.decoded);
                        // Every field that shares no bits with it still reads as in the blank tag.
                        for (int other = 0; other < tags::FieldCountOf(format); ++other) {
                            // Skips rows whose bits the sample may have changed: the low row of a
                            // split field, or a field laid over the same bits, such as Tare Weight
                            // and Wagon Number in SARA.
                            if (other == field || Overlap(PositionsOf(format, field), PositionsOf(format, other))) {
                                continue;
                            }
                            EXPECT_EQ(Text(record, other), Text(baseline, other)) << "field " << other;
                        }
                        ++roundTrips;
                    }
                }
            }
        }
    }
    // The loops skip many slots and fields, so this floor makes the test fail if they ever skip
    // nearly everything.
    EXPECT_GT(roundTrips, 300);
}

TEST_F(TagEncoderTest, AllFieldsOfAFormatAtOnce) {
    for (int customerCode : {1, 7, 8, 11, 18}) {
        table_.BuildTagFormats(customerCode);
        for (int slot = 0; slot < tags::kFormatSlots; ++slot) {
            const TagFormat format = table_.GetTagFormatData(slot);
            if (format.inUse != 1) continue;
            const int group = format.formatCode == 0 ? 0 : format.equipmentGroup;
            if (table_.FindTagFormat(format.formatCode, group) != slot) continue;
            if (customerCode == 8 && slot != 5) continue;  // as above
            SCOPED_TRACE("code " + std::to_string(customerCode) + " " + std::string(tags::FormatNameOf(format)));
            // The last sample of each field that shares no bits with one already chosen.
            std::vector<FieldValue> values;
            std::vector<std::pair<int, std::string>> expected;
            std::set<int> used;
            // Fields are taken in table order, so where two share bits the earlier row wins; the
            // encoder refuses both together. Only frame 1 fields are used, as no Frame value is
            // given.
            for (int field = 0; field < tags::FieldCountOf(format); ++field) {
                if (IsLowPart(format, field) || !InFrame(format, field, 1)) continue;
                const std::set<int> positions = PositionsOf(format, field);
                if (Overlap(positions, used)) continue;
                used.insert(positions.begin(), positions.end());
                const FieldSample sample = SamplesFor(format, field).back();
                values.push_back({Reference(format, field), sample.given});
                expected.emplace_back(field, sample.decoded);
            }
            const auto encoded = EncodeTagData(format, values);
            ASSERT_TRUE(encoded.ok) << encoded.error;
            // The returned kind is not compared here; the round-trip test does that. This test
            // looks only at the decoded texts.
            DecodedTagRecord record{};
            (void)Decode(encoded.tag, record);
            for (const auto& [field, text] : expected) EXPECT_EQ(Text(record, field), text) << "field " << field;
        }
    }
}

// The field inMessage need only occur somewhere in the error text, so the rest of the wording can
// change without breaking a case. The field what only labels the failure.
struct Refusal {
    const char* what;
    int customerCode;
    const char* format;
    std::vector<FieldValue> values;
    const char* inMessage;
};

TEST_F(TagEncoderTest, BadFieldsAndValuesAreRefusedWithTheReason) {
    // Some values sit just past a limit: Length 4096 needs a 13th bit, CRC 256 needs a ninth, and
    // 1000 gallons falls between the readings 959 and 1066. Railcar has rows 0 to 7, so "#8" is
    // the first number past its fields, and "#4" is the low part of Length.
    const Refusal cases[] = {
        {"unknown field", 1, "Railcar", {{"Colour", "red"}}, "has no field \"Colour\""},
        {"number above the maximum", 1, "Railcar", {{"Car Number", "1000000"}}, "outside 0 to 999999"},
        {"number below the minimum", 1, "Railcar", {{"Axles", "0"}}, "outside 1 to 32"},
        {"maximum past the bits", 7, "TTC", {{"CRC", "256"}}, "outside 0 to 255"},
        {"not a number", 1, "Railcar", {{"Car Number", "12a"}}, "not a whole number"},
        {"empty number", 1, "Railcar", {{"Car Number", ""}}, "not a whole number"},
        {"split length past 12 bits", 1, "Railcar", {{"Length", "4096"}}, "outside 0 to 4095"},
        {"digit in an initial", 1, "Railcar", {{"Equipment Initial", "U2"}}, "not a valid initial"},
        {"initial starting with a blank", 1, "Railcar", {{"Equipment Initial", " UP"}}, "not a valid initial"},
        {"initial too long", 1, "Railcar", {{"Equipment Initial", "UPRRX"}}, "1 to 4 characters"},
        {"side", 1, "Railcar", {{"Side", "Middle"}}, "Left or Right"},
        {"text too long", 1, "ASCII", {{"Characters 1 to 10", "ABCDEFGHIJK"}}, "at most 10 characters"},
        {"character without a six-bit code", 1, "ASCII", {{"Characters 1 to 10", "A{"}}, "no six-bit code"},
        {"fuel reading no raw value gives", 1, "Locomotive Dynamic", {{"Fuel in Gallons", "1000"}}, "exactly 1000"},
        {"fuel reading past the bits", 1, "Locomotive Dynamic", {{"Fuel in Gallons", "999999"}}, "exactly 999999"},
        {"frame of a one-frame format", 1, "Railcar", {{"Frame", "2"}}, "two-frame formats"},
        {"frame 3", 1, "Locomotive Dynamic", {{"Frame", "3"}}, "must be 1 or 2"},
        {"first-frame field on frame 2",
         1,
         "Locomotive Dynamic",
         {{"Frame", "2"}, {"Length", "100"}},
         "not present in frame 2"},
        {"field twice", 1, "Railcar", {{"Axles", "4"}, {"Axles", "6"}}, "given twice"},
        {"ambiguous name", 8, "SARA", {{"Delimiter", " "}}, "#1, #3, #5"},
        {"low part by number", 1, "Railcar", {{"#4", "5"}}, "low part"},
        {"number past the fields", 1, "Railcar", {{"#8", "5"}}, "has no field #8"},
        {"fields sharing bits", 8, "SARA", {{"Wagon Number", "12345678"}, {"Tare Weight", "3"}}, "shares bits"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = EncodeTagData(Format(c.customerCode, c.format), c.values);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.inMessage), std::string::npos) << result.error;
    }
}

TEST_F(TagEncoderTest, AFieldNumberReachesFieldsThatShareAName) {
    // The name Delimiter alone would be refused as ambiguous, so "#3" picks the second of the
    // three.
    const TagFormat sara = Format(8, "SARA");
    const auto result = EncodeTagData(sara, {{"#3", "-"}, {"Owner Code", "ZA"}});
    ASSERT_TRUE(result.ok) << result.error;
    ReferenceTag expected;
    // Owner Code fills two six-bit characters from position 42 and the delimiter follows at 54.
    // The bits are compared directly, since a tag with a non-blank delimiter no longer counts as a
    // SARA tag when decoded.
    expected.SetText(42, "ZA-");
    EXPECT_EQ(result.tag.SixBitText(), expected.SixBitText());
}

}  // namespace
