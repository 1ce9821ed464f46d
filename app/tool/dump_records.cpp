#include "app/tool/dump_records.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/tables/serial_numbers.h"
#include "platform/clock.h"

namespace tool {

namespace {

// Taking the array by reference deduces N, so TextOf receives the field together with its size. A
// plain char pointer does not match this template and fails to compile.
template <std::size_t N>
void Txt(JsonWriter& json, std::string_view key, const char (&field)[N]) {
    json.Text(key, core::TextOf(field));
}

template <std::size_t N>
bool AllZero(const std::uint8_t (&bytes)[N]) {
    for (std::uint8_t b : bytes) {
        if (b != 0) return false;
    }
    return true;
}

// Reserved and unset areas: shown only when they hold something.
template <std::size_t N>
void Area(JsonWriter& json, std::string_view key, const std::uint8_t (&bytes)[N]) {
    // A missing key therefore means N zero bytes, not a lost field. Bytes 00 00 write nothing,
    // while 00 1f writes "001f" with the leading zeros kept.
    if (!AllZero(bytes)) json.Text(key, HexOf(bytes));
}

// The condition groups as (showPasswords or empty) ? text : "***". An empty password stays "", so
// the dump still tells an unset password from a hidden one, and the fixed mask does not show the
// length.
template <std::size_t N>
void Password(JsonWriter& json, std::string_view key, const char (&field)[N], const DumpOptions& options) {
    const std::string_view text = core::TextOf(field);
    json.Text(key, options.showPasswords || text.empty() ? text : std::string_view("***"));
}

// JsonWriter::Numbers takes a span of 64-bit values, and a span cannot widen its elements, so the
// values are copied first. The copy outlives the call that reads it.
void Ints(JsonWriter& json, std::string_view key, std::span<const std::int32_t> values) {
    std::vector<std::int64_t> wide(values.begin(), values.end());
    json.Key(key);
    json.Numbers(wide);
}

// Writes decimal numbers, and unlike Area also when all bytes are zero: bytes 00 ff give [0, 255].
template <std::size_t N>
void ByteNumbers(JsonWriter& json, std::string_view key, const std::uint8_t (&bytes)[N]) {
    std::vector<std::int64_t> wide(std::begin(bytes), std::end(bytes));
    json.Key(key);
    json.Numbers(wide);
}

// Zero padding keeps the width fixed for years of up to four digits: year 2024, month 3, day 5,
// 07:08:09 gives "2024-03-05 07:08:09", 19 characters in the buffer of 32.
std::string TimeText(std::uint32_t seconds) {
    const platform::LocalTime t = platform::LocalTimeFromSeconds(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// The raw number is always written, so the stored value can be read back exactly; the readable
// form follows under the key plus "Text", as in recordTime and recordTimeText. A zero time gets
// the number alone. The joined key is a temporary that lives until the call ends, which is long
// enough for the string_view.
void Time(JsonWriter& json, std::string_view key, std::uint32_t seconds) {
    json.Int(key, seconds);
    if (seconds != 0) json.Text(std::string(key) + "Text", TimeText(seconds));
}

// The non-empty entries of a memorized list.
template <std::size_t Entries, std::size_t Size>
void List(JsonWriter& json, std::string_view key, const char (&entries)[Entries][Size]) {
    // Empty entries are skipped, so a position in the array is not the slot number: slots "A", "",
    // "B" give ["A", "B"].
    json.Key(key);
    json.BeginArray();
    for (const auto& entry : entries) {
        if (!core::TextOf(entry).empty()) json.String(core::TextOf(entry));
    }
    json.EndArray();
}

// Keys for RailVehicleRecord::fields, matched by position, so the order here has to follow the
// order of that array. If kUserFieldCount grows without a new name, the last pointers are null,
// and json.Text cannot take a null key.
constexpr const char* kVehicleFieldNames[core::kUserFieldCount] = {
    "maint1", "maint2", "user1", "user2", "user3", "user4", "user5", "user6", "user7", "status", "consist"};

// The text at a pool offset, bounded by the pool; empty for an offset outside it.
std::string CommentAt(std::span<const std::uint8_t> pool, std::int32_t offset) {
    std::string text;
    if (offset < 0 || static_cast<std::size_t>(offset) >= pool.size()) return text;
    for (std::size_t i = static_cast<std::size_t>(offset); i < pool.size(); ++i) {
        // The text ends at a zero byte, at a free byte or at the end of the pool, so a comment
        // without a terminator cannot run past it. In a pool of 'A', 'B', 0, 'C', offset 1 gives
        // "B" and offset 4 gives an empty text.
        if (pool[i] == 0 || pool[i] == core::kFreeCommentByte) break;
        text += static_cast<char>(pool[i]);
    }
    return text;
}

}  // namespace

void WriteSetupRecord(JsonWriter& json, const core::SetupRecord& r, const DumpOptions& options) {
    json.BeginObject();
    Area(json, "reserved0", r.reserved0);
    json.Int("ShowSentMessages", r.ShowSentMessages);
    Area(json, "reserved1", r.reserved1);
    Txt(json, "DefaultInitials", r.DefaultInitials);
    Txt(json, "DefaultOrientation", r.DefaultOrientation);
    Time(json, "LastCleanUpTime", r.LastCleanUpTime);
    json.Int("LastVehicleIndex", r.LastVehicleIndex);
    Txt(json, "UnitSerialNumber", r.UnitSerialNumber);
    Txt(json, "OemTransmitFolder", r.OemTransmitFolder);
    Txt(json, "OemStatusFolder", r.OemStatusFolder);
    ByteNumbers(json, "RunTimeBytes", r.RunTimeBytes);
    Txt(json, "ReaderIdentifier", r.ReaderIdentifier);
    json.Int("PasswordProtection", r.PasswordProtection);
    Password(json, "SetupPassword", r.SetupPassword, options);
    json.Int("ClockSource", r.ClockSource);
    json.Int("ConnectionIndex", r.ConnectionIndex);
    json.Int("VehicleReaderEnabled", r.VehicleReaderEnabled);
    Txt(json, "CurrentYard", r.CurrentYard);
    json.Int("AfterCurrentYard", r.AfterCurrentYard);
    Area(json, "reserved2", r.reserved2);
    json.Int("SiteSequenceNumber", r.SiteSequenceNumber);
    Area(json, "reserved3", r.reserved3);
    json.EndObject();
}

void WriteUsersRecord(JsonWriter& json, const core::UsersRecord& r) {
    json.BeginObject();
    json.Key("fieldNames");
    json.BeginArray();
    // Empty names are kept here, unlike in List, so the array position stays equal to the index in
    // the record.
    for (const auto& name : r.fieldNames) json.String(core::TextOf(name));
    json.EndArray();
    json.Key("maintMemorized");
    json.BeginArray();
    for (const auto& list : r.maintMemorized) {
        json.BeginObject();
        List(json, "values", list);
        json.EndObject();
    }
    json.EndArray();
    json.Key("userMemorized");
    json.BeginArray();
    // The list at i is labelled with the field name at i, so kUserListCount must not exceed the
    // number of names. The maintMemorized lists above carry no label and are told apart by
    // position alone.
    for (int i = 0; i < core::kUserListCount; ++i) {
        json.BeginObject();
        json.Text("field", core::TextOf(r.fieldNames[i]));
        List(json, "values", r.userMemorized[i]);
        json.EndObject();
    }
    json.EndArray();
    List(json, "initials", r.initials);
    json.EndObject();
}

// The index comes from the caller because the record does not hold its own slot. With only slots 0
// and 5 written, the table has two objects, and index 5 tells where the second one came from.
void WriteTrackRecord(JsonWriter& json, const core::TrackRecord& r, int index) {
    json.BeginObject();
    json.Int("index", index);
    json.Int("inUse", r.inUse);
    Txt(json, "name", r.name);
    json.Int("orientation", r.orientation);
    Txt(json, "aemSite", r.aemSite);
    Txt(json, "location", r.location);
    Txt(json, "yard", r.yard);
    Txt(json, "trackCode", r.trackCode);
    Txt(json, "zone", r.zone);
    Txt(json, "spotCode", r.spotCode);
    Txt(json, "t94Comment", r.t94Comment);
    json.Int("sendEdiText", r.sendEdiText);
    json.Int("sendT94", r.sendT94);
    json.Int("sendEmail", r.sendEmail);
    json.Int("sendFtp", r.sendFtp);
    json.Int("sendMakerFtp", r.sendMakerFtp);
    json.Int("sendHost", r.sendHost);
    json.Int("deleteAfterSending", r.deleteAfterSending);
    json.Int("reserved0", r.reserved0);
    Area(json, "unset0", r.unset0);
    Txt(json, "emailText", r.emailText);
    json.Int("useSpots", r.useSpots);
    json.Int("autoSend", r.autoSend);
    json.Int("sendExcelText", r.sendExcelText);
    json.Int("sendEmptyTrack", r.sendEmptyTrack);
    Area(json, "unset1", r.unset1);
    json.EndObject();
}

void WriteTrackTable(JsonWriter& json, std::span<const core::TrackRecord, core::kTrackCount> tracks) {
    json.BeginObject();
    int inUse = 0;
    for (const core::TrackRecord& t : tracks) inUse += t.inUse == 1 ? 1 : 0;
    json.Int("inUse", inUse);
    json.Key("records");
    json.BeginArray();
    for (int i = 0; i < core::kTrackCount; ++i) {
        if (tracks[static_cast<std::size_t>(i)].inUse != 0)
            WriteTrackRecord(json, tracks[static_cast<std::size_t>(i)], i);
    }
    json.EndArray();
    json.EndObject();
}

void WriteFtpSetupRecord(JsonWriter& json, const core::FtpSetupRecord& r, const DumpOptions& options) {
    json.BeginObject();
    json.Int("enabled", r.enabled);
    Txt(json, "serverName", r.serverName);
    Txt(json, "ipAddress", r.ipAddress);
    Txt(json, "port", r.port);
    Txt(json, "path", r.path);
    Txt(json, "userName", r.userName);
    Password(json, "password", r.password, options);
    Area(json, "reserved", r.reserved);
    json.EndObject();
}

// The sendTo addresses are written even when empty, so each keeps its slot number as its array
// position.
void WriteEmailSetupRecord(JsonWriter& json, const core::EmailSetupRecord& r, const DumpOptions& options) {
    json.BeginObject();
    Txt(json, "smtpServer", r.smtpServer);
    Txt(json, "domainName", r.domainName);
    Txt(json, "replyAddress", r.replyAddress);
    Txt(json, "userName", r.userName);
    Password(json, "password", r.password, options);
    json.Key("sendTo");
    json.BeginArray();
    for (const auto& to : r.sendTo) json.String(core::TextOf(to));
    json.EndArray();
    json.Int("reserved", r.reserved);
    json.Int("port", r.port);
    Txt(json, "defaultSubject", r.defaultSubject);
    json.EndObject();
}

void WriteContactInformation(JsonWriter& json, const core::ContactInformation& r) {
    json.BeginObject();
    Txt(json, "company", r.company);
    Txt(json, "contact", r.contact);
    Txt(json, "location", r.location);
    json.Key("reserved");
    json.BeginArray();
    for (const auto& text : r.reserved) json.String(core::TextOf(text));
    json.EndArray();
    Txt(json, "telephone", r.telephone);
    Txt(json, "fax", r.fax);
    Txt(json, "email", r.email);
    json.EndObject();
}

void WriteHostSetupRecord(JsonWriter& json, const core::HostSetupRecord& r) {
    json.BeginObject();
    Txt(json, "serverIpAddress", r.serverIpAddress);
    json.Int("serverPort", r.serverPort);
    json.EndObject();
}

// Spots and tracks are paired by index. A tracks span that is not empty must therefore hold at
// least kTrackCount entries, as tracks[at] is not bounds-checked.
void WriteSpotTable(JsonWriter& json, std::span<const core::SpotCodeRecord, core::kTrackCount> spots,
                    std::span<const core::TrackRecord> tracks) {
    json.BeginArray();
    for (int i = 0; i < core::kTrackCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (!tracks.empty() && tracks[at].inUse == 0) continue;
        const core::SpotCodeRecord& s = spots[at];
        json.BeginObject();
        json.Int("track", i);
        json.Int("count", s.count);
        json.Int("numbering", s.numbering);
        json.Key("names");
        json.BeginArray();
        // The stored count comes from the data and limits the loop over names, so it is clamped to
        // the array: -1 gives 0 names, and a value above kSpotCount gives kSpotCount. The member
        // "count" above keeps the stored number, so a bad value remains visible in the dump.
        const int count = s.count < 0 ? 0 : (s.count > core::kSpotCount ? core::kSpotCount : s.count);
        for (int k = 0; k < count; ++k) json.String(core::TextOf(s.names[k]));
        json.EndArray();
        Area(json, "unset0", s.unset0);
        json.EndObject();
    }
    json.EndArray();
}

void WriteBarcodeSetupRecord(JsonWriter& json, const core::BarcodeSetupRecord& r) {
    json.BeginObject();
    json.Int("defaultStartCode", r.defaultStartCode);
    json.Int("defaultBarcodeField", r.defaultBarcodeField);
    json.Int("translations", r.translations);
    Area(json, "reserved", r.reserved);
    json.EndObject();
}

// Goes through the entries twice because the count stands before the records and the writer can
// only append. Both passes test inUse against zero, so the count equals the number of objects;
// keep the two tests alike.
void WriteBarcodeTexts(JsonWriter& json, std::span<const core::BarcodeTextRecord, core::kBarcodeTextCount> texts) {
    json.BeginObject();
    int inUse = 0;
    for (const core::BarcodeTextRecord& t : texts) inUse += t.inUse != 0 ? 1 : 0;
    json.Int("inUse", inUse);
    json.Key("records");
    json.BeginArray();
    for (int i = 0; i < core::kBarcodeTextCount; ++i) {
        const core::BarcodeTextRecord& t = texts[static_cast<std::size_t>(i)];
        if (t.inUse == 0) continue;
        json.BeginObject();
        json.Int("index", i);
        json.Int("inUse", t.inUse);
        json.Int("code", t.code);
        Txt(json, "text", t.text);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void WriteDeviceNetworkIdentity(JsonWriter& json, const core::DeviceNetworkIdentity& r) {
    json.BeginObject();
    Txt(json, "ipAddress", r.ipAddress);
    Txt(json, "hostName", r.hostName);
    json.EndObject();
}

// entries and orders are parallel arrays; index i of both is joined into one object. All columns
// are written, including those not enabled, so the array position is the column's index.
void WriteReportColumnList(JsonWriter& json, const core::ReportColumnList& r) {
    json.BeginArray();
    for (int i = 0; i < core::kReportColumnCount; ++i) {
        json.BeginObject();
        json.Int("enabled", r.entries[i].enabled);
        Txt(json, "name", r.entries[i].name);
        json.Int("order", r.orders[i]);
        json.EndObject();
    }
    json.EndArray();
}

void WriteBluetoothTagSetup(JsonWriter& json, const core::BluetoothTagSetup& r) {
    json.BeginObject();
    json.Int("enabled", r.enabled);
    json.Int("requireAcknowledgement", r.requireAcknowledgement);
    json.Int("baudRate", r.baudRate);
    json.Int("stopBits", r.stopBits);
    json.Int("byteSize", r.byteSize);
    json.Int("parity", r.parity);
    json.Int("port", r.port);
    json.Int("eventCharacter", r.eventCharacter);
    json.Int("automaticTransmission", r.automaticTransmission);
    json.Int("messageCounter", r.messageCounter);
    Area(json, "reserved3", r.reserved3);
    json.EndObject();
}

void WriteNetworkTagSetup(JsonWriter& json, const core::NetworkTagSetup& r) {
    json.BeginObject();
    json.Int("enabled", r.enabled);
    json.Int("requireAcknowledgement", r.requireAcknowledgement);
    Txt(json, "ipAddress", r.ipAddress);
    json.Int("port", r.port);
    json.Int("automaticTransmission", r.automaticTransmission);
    json.Int("messageCounter", r.messageCounter);
    Area(json, "reserved2", r.reserved2);
    json.EndObject();
}

// Compares every byte with a zeroed record whose two vehicle links are -1. A nonzero byte in a
// reserved, padding or unset area is therefore enough to make the status count as not empty. So is
// a record of zeros throughout, because its links are 0 and not -1. A field added with a different
// idle value has to be set in empty too.
bool IsEmptyTrackStatus(const core::TrackStatusRecord& r) {
    core::TrackStatusRecord empty{};
    empty.firstVehicle = -1;
    empty.lastVehicle = -1;
    return std::memcmp(&r, &empty, sizeof r) == 0;
}

void WriteTrackStatusRecord(JsonWriter& json, const core::TrackStatusRecord& r, int index) {
    json.BeginObject();
    json.Int("index", index);
    json.Int("reserved0", r.reserved0);
    json.Int("reserved1", r.reserved1);
    json.Int("firstVehicle", r.firstVehicle);
    json.Int("lastVehicle", r.lastVehicle);
    json.Int("t94Counter", r.t94Counter);
    json.Int("pendingCount", r.pendingCount);
    Ints(json, "counters", r.counters);
    json.Int("textCounter", r.textCounter);
    json.Int("fileSequence", r.fileSequence);
    Ints(json, "reserved2", r.reserved2);
    Area(json, "padding0", r.padding0);
    Area(json, "unset0", r.unset0);
    json.EndObject();
}

// The count is needed before the array, hence two passes. Both ask IsEmptyTrackStatus, which keeps
// notEmpty equal to the number of records written.
void WriteTrackStatusTable(JsonWriter& json, std::span<const core::TrackStatusRecord, core::kTrackCount> statuses) {
    json.BeginObject();
    int shown = 0;
    for (const core::TrackStatusRecord& s : statuses) shown += IsEmptyTrackStatus(s) ? 0 : 1;
    json.Int("notEmpty", shown);
    json.Key("records");
    json.BeginArray();
    for (int i = 0; i < core::kTrackCount; ++i) {
        const core::TrackStatusRecord& s = statuses[static_cast<std::size_t>(i)];
        if (!IsEmptyTrackStatus(s)) WriteTrackStatusRecord(json, s, i);
    }
    json.EndArray();
    json.EndObject();
}

// pool is the byte area that r.comments points into. It may be empty; a record with a comment
// offset then shows an empty commentsText.
void WriteRailVehicleRecord(JsonWriter& json, const core::RailVehicleRecord& r, int index,
                            std::span<const std::uint8_t> pool) {
    json.BeginObject();
    json.Int("index", index);
    json.Int("inUse", r.inUse);
    Area(json, "padding0", r.padding0);
    json.Key("tag");
    json.BeginObject();
    const core::DecodedTagRecord& tag = r.tag;
    json.Int("valid", tag.valid);
    json.Int("frameNumber", tag.frameNumber);
    json.Int("kind", tag.kind);
    json.Key("fieldText");
    json.BeginArray();
    for (const auto& field : tag.fieldText) json.String(core::TextOf(field));
    json.EndArray();
    json.Int("fieldCount", tag.fieldCount);
    json.Int("formatCode", tag.formatCode);
    json.Int("equipmentGroup", tag.equipmentGroup);
    json.Int("readerIndex", tag.readerIndex);
    json.Int("auxHexValue", tag.auxHexValue);
    json.Int("auxValue2", tag.auxValue2);
    json.Int("reserved0", tag.reserved0);
    json.Int("auxValue1", tag.auxValue1);
    // HexOf is called directly, not through Area, so the raw tag bytes appear in full even when
    // they are all zero.
    json.Text("rawData", HexOf(tag.rawData));
    json.EndObject();
    Txt(json, "track", r.track);
    json.Int("reserved1", r.reserved1);
    json.Int("orientation", r.orientation);
    json.Key("fields");
    json.BeginObject();
    for (int i = 0; i < core::kUserFieldCount; ++i) json.Text(kVehicleFieldNames[i], core::TextOf(r.fields[i]));
    json.EndObject();
    json.Int("manual", r.manual);
    Time(json, "recordTime", r.recordTime);
    json.Int("reserved2", r.reserved2);
    // The links are written as plain numbers and never followed here, so a broken or circular
    // chain in a damaged file cannot stop the dump or make it loop.
    json.Int("ownIndex", r.ownIndex);
    json.Int("prevAdded", r.prevAdded);
    json.Int("nextAdded", r.nextAdded);
    json.Int("prevOnTrack", r.prevOnTrack);
    json.Int("nextOnTrack", r.nextOnTrack);
    json.Int("comments", r.comments);
    // An offset of -1 means no comment, so the text key is left out. Any other offset outside the
    // pool still writes the key, with an empty text, which tells a bad offset from an absent
    // comment.
    if (r.comments != -1) json.Text("commentsText", CommentAt(pool, r.comments));
    json.Int("spot", r.spot);
    json.Key("history");
    json.BeginArray();
    for (const core::TrackHistoryEntry& h : r.history) {
        // Unused entries are dropped without a slot number, so the array position need not match
        // the index in history.
        if (h.used == 0) continue;
        json.BeginObject();
        json.Int("used", h.used);
        Txt(json, "track", h.track);
        Time(json, "time", h.time);
        json.EndObject();
    }
    json.EndArray();
    Txt(json, "barcode", r.barcode);
    ByteNumbers(json, "flags", r.flags);
    // These two reserved fields are char texts and go through Txt, so they show even when empty,
    // unlike the byte areas handled by Area.
    Txt(json, "reserved4", r.reserved4);
    Txt(json, "reserved5", r.reserved5);
    Area(json, "unset1", r.unset1);
    json.Int("heading", r.heading);
    Txt(json, "yard", r.yard);
    json.EndObject();
}

// Opens no object itself, which lets the caller add further members to the same one. Without an
// open level the first Key call would read the back of an empty stack.
void WriteYardMembers(JsonWriter& json, const core::YardRecord& r, int index) {
    json.Int("index", index);
    json.Int("inUse", r.inUse);
    Txt(json, "name", r.name);
    Area(json, "unset0", r.unset0);
}

void WriteSerialFileRecord(JsonWriter& json, const core::SerialFileRecord& r, int index) {
    std::size_t used = sizeof r.bytes;
    while (used > 0 && r.bytes[used - 1] == 0) --used;
    json.BeginObject();
    json.Int("index", index);
    json.Int("size", static_cast<std::int64_t>(sizeof r.bytes));
    json.Text("bytes", HexOf(std::span<const std::uint8_t>(r.bytes, used)));
    // The same bytes read as the serial number table's record: its used slots, in slot order.
    core::SerialNumberRecord record;
    std::memcpy(&record, r.bytes, sizeof record);
    json.Key("serialNumbers");
    json.BeginArray();
    for (int slot = 0; slot < core::kSerialSlots; ++slot) {
        const std::uint8_t flag = record.slotUsed[slot];
        if (flag == core::kSerialSlotFree) continue;
        json.BeginObject();
        json.Int("slot", slot);
        json.Int("used", flag);
        json.Text("entry", flag == core::kSerialSlotScanned ? "scanned" : "typed");
        Txt(json, "text", record.serialText[slot]);
        Time(json, "readTime", record.readTime[slot]);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace tool
