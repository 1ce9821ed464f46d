#include "tags/vehicle_identity.h"

#include "core/records/record_layout.h"

namespace tags {

namespace {

constexpr int kSaraEdition = 8;
constexpr int kSaraOwnerField = 2;   // "Owner Code"
constexpr int kSaraNumberField = 4;  // "Wagon Number"

CarInitialAndNumber IdentityOf(const TagFormatTable& formats, const core::DecodedTagRecord& tag) {
    if (formats.CustomerCode() == kSaraEdition && tag.equipmentGroup == kGroupSite) {
        return {std::string(core::TextOf(tag.fieldText[kSaraOwnerField])),
                std::string(core::TextOf(tag.fieldText[kSaraNumberField]))};
    }
    if (tag.equipmentGroup != kGroupRailcar && tag.equipmentGroup != kGroupLocomotive) return {};
    const TagFormat format = formats.GetTagFormatData(tag.kind);
    for (int i = 0; i + 1 < kFormatFields; ++i) {
        if (FieldNameOf(format, i) == "Equipment Initial") {
            return {std::string(core::TextOf(tag.fieldText[i])), std::string(core::TextOf(tag.fieldText[i + 1]))};
        }
    }
    return {};
}

}  // namespace

CarInitialAndNumber GetCarInitialandNumber(const TagFormatTable& formats, core::Diagnostics& diagnostics,
                                           const core::DecodedTagRecord& tag) {
    core::FunctionTrace trace(diagnostics, "GetCarInitialandNumber");
    return IdentityOf(formats, tag);
}

std::string GetCarID(const TagFormatTable& formats, core::Diagnostics& diagnostics, const core::DecodedTagRecord& tag) {
    core::FunctionTrace trace(diagnostics, "GetCarID");
    const CarInitialAndNumber identity = IdentityOf(formats, tag);
    return identity.initial + identity.number;
}

}  // namespace tags
