#include "tags/vehicle_identity.h"

#include "core/records/record_layout.h"

namespace tags {

namespace {

constexpr int kSaraEdition = 8;
constexpr int kSaraOwnerField = 2;   // "Owner Code"
constexpr int kSaraNumberField = 4;  // "Wagon Number"

// The first field named "Equipment Initial" that has a field after it, or -1.
int InitialFieldOf(const TagFormat& format) {
    // Stops one short of the last field, so that field + 1, read as the number, is within the
    // arrays.
    for (int i = 0; i + 1 < kFormatFields; ++i) {
        if (FieldNameOf(format, i) == "Equipment Initial") return i;
    }
    return -1;
}

// The views refer to the tag's own texts, so they must not outlive the tag. The flag tells a
// vehicle without an identity from one whose texts are empty.
struct IdentityViews {
    bool has = false;
    std::string_view initial;
    std::string_view number;
};

// initialFieldOf(kind) gives the kind's initial field, or -1.
template <typename InitialFieldOfKind>
IdentityViews ViewsOf(const TagFormatTable& formats, const core::DecodedTagRecord& tag,
                      InitialFieldOfKind&& initialFieldOf) {
    // Must come before the group check below, which would turn group 99 away.
    if (formats.CustomerCode() == kSaraEdition && tag.equipmentGroup == kGroupSite) {
        return {true, core::TextOf(tag.fieldText[kSaraOwnerField]), core::TextOf(tag.fieldText[kSaraNumberField])};
    }
    if (tag.equipmentGroup != kGroupRailcar && tag.equipmentGroup != kGroupLocomotive) return {};
    const int field = initialFieldOf(tag.kind);
    if (field < 0) return {};
    return {true, core::TextOf(tag.fieldText[field]), core::TextOf(tag.fieldText[field + 1])};
}

CarInitialAndNumber IdentityOf(const TagFormatTable& formats, const core::DecodedTagRecord& tag) {
    const IdentityViews views =
        ViewsOf(formats, tag, [&](int kind) { return InitialFieldOf(formats.GetTagFormatData(kind)); });
    if (!views.has) return {};
    return {std::string(views.initial), std::string(views.number)};
}

}  // namespace

CarInitialAndNumber GetCarInitialandNumber(const TagFormatTable& formats, core::Diagnostics& diagnostics,
                                           const core::DecodedTagRecord& tag) {
    core::FunctionTrace trace(diagnostics, "GetCarInitialandNumber");
    return IdentityOf(formats, tag);
}

std::string GetCarID(const TagFormatTable& formats, core::Diagnostics& diagnostics, const core::DecodedTagRecord& tag) {
    core::FunctionTrace trace(diagnostics, "GetCarID");
    // Uses IdentityOf directly, so only this function's own trace is opened.
    const CarInitialAndNumber identity = IdentityOf(formats, tag);
    return identity.initial + identity.number;
}

// Starts at -2 because -1 is a real answer, "no such field", which is remembered as well.
CarIdMatcher::CarIdMatcher(const TagFormatTable& formats) : formats_(formats) { initialField_.fill(kNotLookedUp); }

bool CarIdMatcher::IdIs(const core::DecodedTagRecord& tag, std::string_view id) {
    const IdentityViews views = ViewsOf(formats_, tag, [this](int kind) {
        // A kind that is no slot raises the table's Data Trap every time, as each GetCarID would.
        if (kind < 0 || kind >= kFormatSlots) return InitialFieldOf(formats_.GetTagFormatData(kind));
        int& field = initialField_[static_cast<std::size_t>(kind)];
        if (field == kNotLookedUp) field = InitialFieldOf(formats_.GetTagFormatData(kind));
        return field;
    });
    // Two empty texts never match, not even an empty id.
    if (!views.has || views.initial.size() + views.number.size() == 0) return false;
    // The equal length is checked first, so the two parts must cover the id exactly: "ABCD" and
    // "12" match "ABCD12" but not "ABCD123".
    return id.size() == views.initial.size() + views.number.size() && id.starts_with(views.initial) &&
           id.substr(views.initial.size()) == views.number;
}

namespace {

constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

// FNV-1a, going on from `hash`: the hash of two texts in a row is that of the two joined.
std::uint64_t FnvOf(std::uint64_t hash, std::string_view text) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::uint64_t CarIdMatcher::HashOfId(std::string_view id) { return FnvOf(kFnvStart, id); }

CarIdMatcher::IdKey CarIdMatcher::KeyOf(const core::DecodedTagRecord& tag) {
    bool noSlot = false;
    const IdentityViews views = ViewsOf(formats_, tag, [this, &noSlot](int kind) {
        if (kind < 0 || kind >= kFormatSlots) {
            noSlot = true;
            return -1;
        }
        int& field = initialField_[static_cast<std::size_t>(kind)];
        if (field == kNotLookedUp) field = InitialFieldOf(formats_.GetTagFormatData(kind));
        return field;
    });
    if (noSlot) return {IdKey::Kind::CompareEachTime, 0};
    if (!views.has || views.initial.size() + views.number.size() == 0) return {};
    return {IdKey::Kind::Hash, FnvOf(FnvOf(kFnvStart, views.initial), views.number)};
}

}  // namespace tags
