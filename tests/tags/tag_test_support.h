#pragma once

// Shared pieces of the tag tests: a diagnostics object over a temp folder, and a tag built bit by bit by
// data bit number, written independently of the encoder so that encoder and decoder cannot agree on a
// wrong layout.

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/logs/diagnostics.h"
#include "core/records/decoded_tag_record.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "tests/support/scripted_shell.h"

namespace tagtest {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "aei-tags-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The diagnostics a tag test hands to the code under test; the maintenance log shows its Data Traps.
struct TestDiagnostics {
    TempFolder temp;
    platform::DataFolder folder{temp.Path()};
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diagnostics{folder, clock, shell};

    std::string MaintLog() const {
        std::ifstream in(folder.PathOf("maint log.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// A tag written by data bit number (0-59 and 64-123; numbers 60-63 carry no data and are stepped over,
// as a field that reaches bit 59 goes on at bit 64).
class ReferenceTag {
  public:
    // Writes `count` bits of `value`, most significant first, from data bit `firstBit` on.
    ReferenceTag& Set(int firstBit, int count, std::uint64_t value) {
        int bit = firstBit;
        for (int k = count - 1; k >= 0; --k) {
            if (bit >= 60 && bit <= 63) bit = 64;
            dataBits_.at(static_cast<std::size_t>(bit)) = static_cast<std::uint8_t>((value >> k) & 1u);
            ++bit;
        }
        return *this;
    }
    // Six-bit characters (c - 32) from data bit `firstBit` on.
    ReferenceTag& SetText(int firstBit, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            int bit = firstBit;
            for (std::size_t j = 0; j < 6 * i; ++j) bit = Next(bit);
            Set(bit, 6, static_cast<std::uint64_t>(static_cast<unsigned char>(text[i]) - 32));
        }
        return *this;
    }
    std::uint64_t Get(int firstBit, int count) const {
        std::uint64_t value = 0;
        int bit = firstBit;
        for (int k = 0; k < count; ++k) {
            if (bit >= 60 && bit <= 63) bit = 64;
            value = (value << 1) | dataBits_.at(static_cast<std::size_t>(bit));
            ++bit;
        }
        return value;
    }

    // The 20 six-bit values: the data bits in order, six at a time.
    std::array<std::uint8_t, 20> Values() const {
        std::array<std::uint8_t, 20> values{};
        int bit = 0;
        for (auto& v : values) {
            for (int k = 0; k < 6; ++k) {
                if (bit >= 60 && bit <= 63) bit = 64;
                v = static_cast<std::uint8_t>((v << 1) | dataBits_[static_cast<std::size_t>(bit++)]);
            }
        }
        return values;
    }
    // Encoding 4: one six-bit value per byte.
    std::array<std::uint8_t, 152> Bytes() const {
        std::array<std::uint8_t, 152> bytes{};
        const auto values = Values();
        for (std::size_t i = 0; i < values.size(); ++i) bytes[i] = values[i];
        return bytes;
    }
    // Encoding 0: value + 32 per character.
    std::string SixBitText() const {
        std::string text;
        for (const std::uint8_t v : Values()) text += static_cast<char>(v + 32);
        return text;
    }
    // Encoding 3: a leading character, 15 hex digits, a separator, 15 hex digits.
    std::string HexText() const {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string digits;
        int bit = 0;
        for (int d = 0; d < 30; ++d) {
            int v = 0;
            for (int k = 0; k < 4; ++k) {
                if (bit >= 60 && bit <= 63) bit = 64;
                v = (v << 1) | dataBits_[static_cast<std::size_t>(bit++)];
            }
            digits += kDigits[v];
        }
        return "X" + digits.substr(0, 15) + "-" + digits.substr(15);
    }

  private:
    static int Next(int bit) { return bit + 1 == 60 ? 64 : bit + 1; }

    std::array<std::uint8_t, 124> dataBits_{};
};

// The AAR initial coding: the first letter counts from 0, the others from 1 with 0 for a blank.
inline std::uint64_t InitialValue(const std::string& letters, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        const char c = i < static_cast<int>(letters.size()) ? letters[static_cast<std::size_t>(i)] : ' ';
        const int digit = c == ' ' ? 0 : c - 'A' + 1;
        value = value * 27 + static_cast<std::uint64_t>(i == 0 ? digit - 1 : digit);
    }
    return value;
}

// The railcar the tests use as their reference: UP 12345, right side, 600 dm long (split over bits 94-96
// and 47-55), 4 axles (bits 56-59 and 64 hold the count less one), bearing code 1, platform code 2.
inline ReferenceTag ReferenceRailcar() {
    ReferenceTag tag;
    tag.Set(0, 5, 19)
        .Set(7, 19, InitialValue("UP", 4))
        .Set(26, 20, 12345)
        .Set(46, 1, 1)
        .Set(94, 3, 600 >> 9)
        .Set(47, 9, 600 & 511)
        .Set(56, 5, 3)
        .Set(65, 3, 1)
        .Set(68, 4, 2)
        .Set(118, 6, 51);
    return tag;
}

inline std::string Text(const core::DecodedTagRecord& tag, int field) {
    const char* text = tag.fieldText[field];
    std::size_t n = 0;
    while (n < sizeof tag.fieldText[field] && text[n] != '\0') ++n;
    return std::string(text, n);
}

}  // namespace tagtest
