#include "app/tool/setup_fields.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/records/option_file_layout.h"
#include "core/records/settings_records.h"
#include "core/records/track_records.h"
#include "core/settings/maker_accounts.h"

namespace tool {

namespace {

// Selects how a value is parsed and how many bytes are written. A number is checked against its
// type's range only, so a kU8 flag takes anything from 0 to 255.
enum class Kind { kText, kU8, kI32, kU32 };

struct Field {
    const char* name;
    Kind kind;
    std::size_t offset;  // within the record
    std::size_t size;    // bytes of the field (texts: including the zero)
};

// The member's own name becomes the name users type, so renaming a member in a record also changes
// what the command accepts.
#define AEI_TEXT(Record, member) \
    Field { #member, Kind::kText, offsetof(Record, member), sizeof(Record::member) }
// The kind must match the member's width, because Store writes the bytes of the kind's type and
// does not look at the size: kI32 on a one-byte member would overwrite the three bytes after it.
#define AEI_NUMBER(Record, member, kind) \
    Field { #member, kind, offsetof(Record, member), sizeof(Record::member) }

constexpr Field kSetupFields[] = {
    AEI_NUMBER(core::SetupRecord, ShowSentMessages, Kind::kU8),
    AEI_TEXT(core::SetupRecord, DefaultInitials),
    AEI_TEXT(core::SetupRecord, DefaultOrientation),
    AEI_NUMBER(core::SetupRecord, LastCleanUpTime, Kind::kU32),
    AEI_NUMBER(core::SetupRecord, LastVehicleIndex, Kind::kI32),
    AEI_TEXT(core::SetupRecord, UnitSerialNumber),
    AEI_TEXT(core::SetupRecord, OemTransmitFolder),
    AEI_TEXT(core::SetupRecord, OemStatusFolder),
    AEI_TEXT(core::SetupRecord, ReaderIdentifier),
    AEI_NUMBER(core::SetupRecord, PasswordProtection, Kind::kU8),
    AEI_TEXT(core::SetupRecord, SetupPassword),
    AEI_NUMBER(core::SetupRecord, ClockSource, Kind::kU8),
    AEI_NUMBER(core::SetupRecord, ConnectionIndex, Kind::kU8),
    AEI_NUMBER(core::SetupRecord, VehicleReaderEnabled, Kind::kU8),
    AEI_TEXT(core::SetupRecord, CurrentYard),
    AEI_NUMBER(core::SetupRecord, AfterCurrentYard, Kind::kU8),
    AEI_NUMBER(core::SetupRecord, SiteSequenceNumber, Kind::kI32),
};

constexpr Field kFtpFields[] = {
    AEI_NUMBER(core::FtpSetupRecord, enabled, Kind::kU8),
    AEI_TEXT(core::FtpSetupRecord, serverName),
    AEI_TEXT(core::FtpSetupRecord, ipAddress),
    AEI_TEXT(core::FtpSetupRecord, port),
    AEI_TEXT(core::FtpSetupRecord, path),
    AEI_TEXT(core::FtpSetupRecord, userName),
    AEI_TEXT(core::FtpSetupRecord, password),
};

// sendTo is an array and has no entry here; Find and SettableSetupFields add it themselves.
constexpr Field kEmailFields[] = {
    AEI_TEXT(core::EmailSetupRecord, smtpServer),     AEI_TEXT(core::EmailSetupRecord, domainName),
    AEI_TEXT(core::EmailSetupRecord, replyAddress),   AEI_TEXT(core::EmailSetupRecord, userName),
    AEI_TEXT(core::EmailSetupRecord, password),       AEI_NUMBER(core::EmailSetupRecord, port, Kind::kI32),
    AEI_TEXT(core::EmailSetupRecord, defaultSubject),
};

constexpr Field kContactFields[] = {
    AEI_TEXT(core::ContactInformation, company),  AEI_TEXT(core::ContactInformation, contact),
    AEI_TEXT(core::ContactInformation, location), AEI_TEXT(core::ContactInformation, telephone),
    AEI_TEXT(core::ContactInformation, fax),      AEI_TEXT(core::ContactInformation, email),
};

constexpr Field kHostFields[] = {
    AEI_TEXT(core::HostSetupRecord, serverIpAddress),
    AEI_NUMBER(core::HostSetupRecord, serverPort, Kind::kI32),
};

constexpr Field kBarcodeFields[] = {
    AEI_NUMBER(core::BarcodeSetupRecord, defaultStartCode, Kind::kI32),
    AEI_NUMBER(core::BarcodeSetupRecord, defaultBarcodeField, Kind::kU8),
    AEI_NUMBER(core::BarcodeSetupRecord, translations, Kind::kU8),
};

constexpr Field kTrackFields[] = {
    AEI_NUMBER(core::TrackRecord, inUse, Kind::kU8),
    AEI_TEXT(core::TrackRecord, name),
    AEI_NUMBER(core::TrackRecord, orientation, Kind::kU8),
    AEI_TEXT(core::TrackRecord, aemSite),
    AEI_TEXT(core::TrackRecord, location),
    AEI_TEXT(core::TrackRecord, yard),
    AEI_TEXT(core::TrackRecord, trackCode),
    AEI_TEXT(core::TrackRecord, zone),
    AEI_TEXT(core::TrackRecord, spotCode),
    AEI_TEXT(core::TrackRecord, t94Comment),
    AEI_NUMBER(core::TrackRecord, sendEdiText, Kind::kU8),
    AEI_NUMBER(core::TrackRecord, sendT94, Kind::kU8),
    AEI_NUMBER(core::TrackRecord, sendEmail, Kind::kU8),
    AEI_NUMBER(core::TrackRecord, sendFtp, Kind::kU8),
    AEI_NUMBER(core::TrackRecord, sendMakerFtp, Kind::kU8),
    AEI_NUMBER(core::TrackRecord, sendHost, Kind::kU8),
    AEI_NUMBER(core::TrackRecord, deleteAfterSending, Kind::kU8),
    AEI_TEXT(core::TrackRecord, emailText),
    AEI_NUMBER(core::TrackRecord, useSpots, Kind::kU8),
    AEI_NUMBER(core::TrackRecord, autoSend, Kind::kU8),
    AEI_NUMBER(core::TrackRecord, sendExcelText, Kind::kU8),
    AEI_NUMBER(core::TrackRecord, sendEmptyTrack, Kind::kU8),
};

#undef AEI_TEXT
#undef AEI_NUMBER

// A section of the exchange file as the dump names it: one record, or a list of records (tracks).
struct Section {
    const char* name;
    core::ExchangeBlock block;
    const Field* fields;
    std::size_t fieldCount;
    std::size_t recordSize;
    // More than 1 makes the section a list, whose names need an index after the section name.
    int records;  // 1 for a single record
};

// N is deduced from the table, so a field added to a table is counted without further change.
template <std::size_t N>
constexpr Section MakeSection(const char* name, core::ExchangeBlock block, const Field (&fields)[N],
                              std::size_t recordSize, int records = 1) {
    return Section{name, block, fields, N, recordSize, records};
}

constexpr Section kSections[] = {
    MakeSection("setup", core::ExchangeBlock::Setup, kSetupFields, sizeof(core::SetupRecord)),
    MakeSection("ftpSetup1", core::ExchangeBlock::Ftp1, kFtpFields, sizeof(core::FtpSetupRecord)),
    MakeSection("emailSetup", core::ExchangeBlock::Email, kEmailFields, sizeof(core::EmailSetupRecord)),
    MakeSection("contactInformation", core::ExchangeBlock::Contact, kContactFields, sizeof(core::ContactInformation)),
    MakeSection("hostSetup", core::ExchangeBlock::Host, kHostFields, sizeof(core::HostSetupRecord)),
    MakeSection("barcodeSetup", core::ExchangeBlock::BarcodeSetup, kBarcodeFields, sizeof(core::BarcodeSetupRecord)),
    MakeSection("tracks", core::ExchangeBlock::Tracks, kTrackFields, sizeof(core::TrackRecord), core::kTrackCount),
};

// Adds nothing for the record or the field: the result is where the block's first record starts in
// the image.
std::size_t BlockOffset(core::ExchangeBlock block) {
    for (int i = 0; i < core::kExchangeSectionCount; ++i) {
        if (core::kExchangeSections[i].block == block) return core::ExchangeSectionOffset(i);
    }
    return 0;  // every block is in the table
}

// The place of a field in the image, found by name.
struct Place {
    Kind kind;
    std::size_t offset;
    std::size_t size;
};

// Accepts a whole decimal number from 0 to count - 1. The end check refuses trailing characters
// ("5x"), and empty text or a leading "+" fails in from_chars; "05" is read as 5.
std::optional<int> Index(std::string_view text, int count) {
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value >= count) return std::nullopt;
    return value;
}

// Empty parts are kept, and there is always at least one part, so Find may read parts[0] even for
// an empty name. "tracks.5.name" gives "tracks", "5" and "name". The views point into name and
// must not outlive it.
std::vector<std::string_view> Split(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    for (std::size_t dot; (dot = name.find('.', at)) != std::string_view::npos; at = dot + 1) {
        parts.push_back(name.substr(at, dot - at));
    }
    parts.push_back(name.substr(at));
    return parts;
}

// Adds up block offset, record offset and field offset. For "tracks.5.name" that is the start of
// the Tracks block, plus 5 times the size of a TrackRecord, plus the offset of name in it. The
// part count must match exactly, so "tracks.name" and "hostSetup.0.serverPort" are not found.
std::optional<Place> Find(std::string_view name) {
    const std::vector<std::string_view> parts = Split(name);
    for (const Section& section : kSections) {
        if (parts[0] != section.name) continue;
        const bool list = section.records > 1;
        std::size_t at = BlockOffset(section.block);
        // Index of the part that holds the field name: 1 for a single record, 2 behind a list
        // index.
        std::size_t next = 1;
        if (list) {
            if (parts.size() != 3) return std::nullopt;
            const std::optional<int> index = Index(parts[1], section.records);
            if (!index) return std::nullopt;
            at += static_cast<std::size_t>(*index) * section.recordSize;
            next = 2;
        }
        // The recipient addresses: emailSetup.sendTo.N.
        if (section.block == core::ExchangeBlock::Email && parts.size() == 3 && parts[1] == "sendTo") {
            // This comes before the part count check below, which would refuse the three parts of
            // a sendTo name in a single-record section.
            const std::optional<int> index = Index(parts[2], core::kSendToCount);
            if (!index) return std::nullopt;
            constexpr std::size_t kSize = sizeof(core::EmailSetupRecord::sendTo[0]);
            return Place{Kind::kText, at + offsetof(core::EmailSetupRecord, sendTo) + *index * kSize, kSize};
        }
        if (parts.size() != next + 1) return std::nullopt;
        for (std::size_t i = 0; i < section.fieldCount; ++i) {
            const Field& f = section.fields[i];
            if (parts[next] == f.name) return Place{f.kind, at + f.offset, f.size};
        }
    }
    return std::nullopt;
}

// Parses into 64 bits first, so the full range of each type used here can be read and then
// compared without wrapping: for a uint8_t, "300" and "-1" are refused rather than cut to a byte.
// Spaces, a leading "+" and trailing characters are refused too.
template <typename T>
std::optional<T> Number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(value);
}

template <typename T>
platform::Status Store(std::string& image, const Place& place, std::string_view value) {
    const std::optional<T> number = Number<T>(value);
    if (!number) {
        return platform::Status::InvalidArgument("\"" + std::string(value) + "\" is not a whole number from " +
                                                 std::to_string(std::numeric_limits<T>::min()) + " to " +
                                                 std::to_string(std::numeric_limits<T>::max()));
    }
    std::memcpy(image.data() + place.offset, &*number, sizeof(T));  // little-endian, as the file is
    return platform::Status::Ok();
}

}  // namespace

std::vector<std::string> SettableSetupFields() {
    std::vector<std::string> names;
    for (const Section& section : kSections) {
        const std::string prefix = std::string(section.name) + (section.records > 1 ? ".N." : ".");
        for (std::size_t i = 0; i < section.fieldCount; ++i) names.push_back(prefix + section.fields[i].name);
        if (section.block == core::ExchangeBlock::Email) names.push_back(prefix + "sendTo.N");
    }
    names.push_back("emailSetup.tls");
    for (int n = 1; n <= 4; ++n) names.push_back("ftpSetup" + std::to_string(n) + ".tls");
    return names;
}

std::optional<AccountsSetting> AccountsSetupField(std::string_view name, std::string_view value) {
    std::string key;
    if (name == "emailSetup.tls") key = core::kSmtpTlsKey;
    for (std::size_t n = 0; n < std::size(core::kFtpTlsKeys); ++n) {
        if (name == "ftpSetup" + std::to_string(n + 1) + ".tls") key = core::kFtpTlsKeys[n];
    }
    if (key.empty()) return std::nullopt;
    const std::optional<core::TlsChoice> choice = core::ParseTlsChoice(value);
    if (!choice || value != core::TlsChoiceText(*choice)) {
        return AccountsSetting{
            key, {}, "\"" + std::string(name) + "\" must be \"required\", \"when offered\" or \"off\""};
    }
    const std::string stored =
        *choice == core::TlsChoice::kWhenOffered ? std::string() : std::string(core::TlsChoiceText(*choice));
    return AccountsSetting{key, stored, {}};
}

platform::Status SetSetupField(std::string& image, std::string_view name, std::string_view value) {
    using platform::Status;
    if (image.size() < core::kSetupExchangeFileSize) return Status::Corruption("the setup file is incomplete");
    const std::optional<Place> place = Find(name);
    if (!place)
        return Status::InvalidArgument("no field \"" + std::string(name) + "\" (aei-tool setup --help lists them)");
    switch (place->kind) {
        case Kind::kText: {
            const std::optional<std::string> latin1 = Latin1FromUtf8(value);
            if (!latin1) {
                return Status::InvalidArgument(
                    "\"" + std::string(name) +
                    "\" takes only the characters of Latin-1 (ISO 8859-1), given as UTF-8 text");
            }
            if (latin1->size() >= place->size) {
                return Status::InvalidArgument("\"" + std::string(name) + "\" holds at most " +
                                               std::to_string(place->size - 1) + " characters");
            }
            if (latin1->find('\0') != std::string::npos)
                return Status::InvalidArgument("a text cannot hold a zero byte");
            char* field = image.data() + place->offset;
            std::memset(field, 0, place->size);
            std::memcpy(field, latin1->data(), latin1->size());
            return Status::Ok();
        }
        case Kind::kU8:
            return Store<std::uint8_t>(image, *place, value);
        case Kind::kI32:
            return Store<std::int32_t>(image, *place, value);
        case Kind::kU32:
            return Store<std::uint32_t>(image, *place, value);
    }
    return Status::Ok();
}

std::optional<std::string> SetupFieldText(const std::string& image, std::string_view name) {
    if (image.size() < core::kSetupExchangeFileSize) return std::nullopt;
    const std::optional<Place> place = Find(name);
    if (!place) return std::nullopt;
    const char* field = image.data() + place->offset;
    switch (place->kind) {
        case Kind::kText: {
            std::string text;
            for (std::size_t i = 0; i < place->size && field[i] != '\0'; ++i) {
                const auto byte = static_cast<unsigned char>(field[i]);
                if (byte < 0x80) {
                    text += static_cast<char>(byte);
                } else {
                    text += static_cast<char>(0xC0 | (byte >> 6));
                    text += static_cast<char>(0x80 | (byte & 0x3F));
                }
            }
            return text;
        }
        case Kind::kU8:
            return std::to_string(static_cast<unsigned char>(*field));
        case Kind::kI32: {
            std::int32_t value = 0;
            std::memcpy(&value, field, sizeof value);
            return std::to_string(value);
        }
        case Kind::kU32: {
            std::uint32_t value = 0;
            std::memcpy(&value, field, sizeof value);
            return std::to_string(value);
        }
    }
    return std::nullopt;
}

std::optional<std::string> Latin1FromUtf8(std::string_view text) {
    std::string latin1;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            latin1 += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Only two-byte sequences reach U+0080 to U+00FF: a lead byte of 0xC2 or 0xC3 and one continuation
        // byte. Anything else is a character beyond Latin-1 or no UTF-8 at all (0xC0 and 0xC1 are overlong).
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        latin1 += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
        i += 2;
    }
    return latin1;
}

}  // namespace tool
