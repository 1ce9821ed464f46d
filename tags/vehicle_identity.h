#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/decoded_tag_record.h"
#include "tags/tag_format.h"

namespace tags {

// A vehicle's equipment initial (as long as its format's initial, trailing blanks kept) and number.
struct CarInitialAndNumber {
    std::string initial;
    std::string number;
};

// The initial and number of the vehicle of a decoded tag. Under customer code 8 (the table's) a vehicle of
// group 99 takes field texts 2 and 4; otherwise only railcars (group 19) and locomotives (group 5) have
// one: the first field named "Equipment Initial" and the field after it. Every other vehicle, and one whose
// format has no such field, gets two empty texts. A kind that is no format slot raises the table's Data
// Trap and is read with slot 0.
CarInitialAndNumber GetCarInitialandNumber(const TagFormatTable& formats, core::Diagnostics& diagnostics,
                                           const core::DecodedTagRecord& tag);

// The vehicle ID: the initial followed directly by the number; empty for a vehicle without an identity.
std::string GetCarID(const TagFormatTable& formats, core::Diagnostics& diagnostics, const core::DecodedTagRecord& tag);

// The vehicle IDs of many vehicles in a row (a search of the table), by the rules above but without building
// texts: each format slot's identity field is looked up once. Lives for one search; untraced.
class CarIdMatcher {
  public:
    explicit CarIdMatcher(const TagFormatTable& formats);

    // True when the vehicle of the tag has an identity and its ID is exactly `id`.
    bool IdIs(const core::DecodedTagRecord& tag, std::string_view id);

    // What a search may keep of a vehicle's ID between calls: none (no identity), a hash of the ID
    // (HashOfId), or "compare it each time" (a kind that is no format slot, whose every comparison raises the
    // table's Data Trap). Raises nothing.
    struct IdKey {
        enum class Kind { None, Hash, CompareEachTime } kind = Kind::None;
        std::uint64_t hash = 0;
    };
    IdKey KeyOf(const core::DecodedTagRecord& tag);
    static std::uint64_t HashOfId(std::string_view id);

  private:
    static constexpr int kNotLookedUp = -2;

    const TagFormatTable& formats_;
    // The "Equipment Initial" field of each slot, -1 when it has none.
    std::array<int, kFormatSlots> initialField_;
};

}  // namespace tags
