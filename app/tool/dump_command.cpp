#include "app/tool/dump_command.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/tool/dump_json.h"
#include "app/tool/dump_queue.h"
#include "app/tool/dump_records.h"
#include "app/tool/tool_args.h"
#include "core/records/option_file_layout.h"
#include "core/store/data_file_images.h"
#include "core/store/journaled_view.h"
#include "core/store/queue_file_image.h"
#include "platform/files.h"

namespace tool {

namespace {

enum class DumpKind { Option, RailCar, YardTrack, YardStatus, Serial, Exchange, Queue };

struct KindName {
    const char* name;
    DumpKind kind;
};

constexpr KindName kFileNames[] = {
    {"option.ads", DumpKind::Option},         {"dorvikoption.ads", DumpKind::Option},
    {"railcar.ads", DumpKind::RailCar},       {"yardtrk.ads", DumpKind::YardTrack},
    {"yardstatus.ads", DumpKind::YardStatus}, {"serialdata.ads", DumpKind::Serial},
    {"importsetup.ads", DumpKind::Exchange},  {"exportsetup.ads", DumpKind::Exchange},
    {"outqueue.ads", DumpKind::Queue},
};

constexpr KindName kTypeNames[] = {
    {"option", DumpKind::Option},         {"railcar", DumpKind::RailCar},   {"yardtrk", DumpKind::YardTrack},
    {"yardstatus", DumpKind::YardStatus}, {"serialdata", DumpKind::Serial}, {"setup", DumpKind::Exchange},
    {"outqueue", DumpKind::Queue},
};

// Changes A to Z only, whatever the locale; other bytes, such as those of UTF-8 letters, stay as
// they are.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Compares whole names without regard to case: "YardTrk.ADS" is found among the file names,
// "yardtrk.ads.bak" is not and gives nullopt.
std::optional<DumpKind> KindOf(const std::string& name, std::span<const KindName> names) {
    const std::string lower = Lower(name);
    for (const KindName& k : names) {
        if (lower == k.name) return k.kind;
    }
    return std::nullopt;
}

const char* KindText(DumpKind kind) {
    switch (kind) {
        case DumpKind::Option:
            return "option";
        case DumpKind::RailCar:
            return "railcar";
        case DumpKind::YardTrack:
            return "yardtrk";
        case DumpKind::YardStatus:
            return "yardstatus";
        case DumpKind::Serial:
            return "serialdata";
        case DumpKind::Exchange:
            return "setup";
        case DumpKind::Queue:
            return "outqueue";
    }
    return "";
}

std::size_t LargestFileOf(DumpKind kind) {
    switch (kind) {
        case DumpKind::Option:
            return core::kOptionFileLargest;
        case DumpKind::RailCar:
            return core::kRailCarFileLargest;
        case DumpKind::YardTrack:
            return core::kYardTrackFileLargest;
        case DumpKind::YardStatus:
            return core::kYardStatusFileLargest;
        case DumpKind::Serial:
            return core::kSerialFileLargest;
        case DumpKind::Exchange:
            return core::kSetupExchangeFileLargest;
        case DumpKind::Queue:
            return core::kQueueFileLargest;
    }
    return 0;
}

// What a dump found: an error when the file could not be read as its kind, warnings for damage behind which
// records could still be shown. The records are written by `body`.
struct DumpResult {
    // The version counts only when hasVersion is true. Otherwise the head writes null, so that the
    // 0 here is not taken for a version found in the file.
    bool hasVersion = false;
    std::int32_t version = 0;
    std::optional<std::string> error;
    std::vector<std::string> warnings;
};

// Sorts the reader's log lines into error and warnings. For an unreadable file with the lines a, b
// and c, the error is a and the warnings are b and c; for a readable one all three are warnings.
// An unreadable file gets an error even when the log is empty, because the exit status depends on
// it.
void TakeReport(DumpResult& result, const core::FileReadReport& report) {
    result.hasVersion = report.hasVersion;
    result.version = report.version;
    if (!report.read) {
        result.error = report.logLines.empty() ? std::string("the file is not readable") : report.logLines.front();
        for (std::size_t i = 1; i < report.logLines.size(); ++i) result.warnings.push_back(report.logLines[i]);
        return;
    }
    result.warnings.insert(result.warnings.end(), report.logLines.begin(), report.logLines.end());
    if (report.extraBytes > 0) {
        result.warnings.push_back(std::to_string(report.extraBytes) +
                                  " bytes behind the last part (the tail of an older, longer file); never read");
    }
}

// The starting state for statuses that the reader may leave untouched. The two vehicle fields are
// -1 because 0 is itself a vehicle index in these tables.
core::TrackStatusRecord EmptyStatus() {
    core::TrackStatusRecord s{};
    s.firstVehicle = -1;
    s.lastVehicle = -1;
    return s;
}

// Writes the members that lead every dump (file, kind, size, version, error, warnings).
using Head = std::function<void(const DumpResult&)>;

// ---- the kinds ----

struct OptionTables {
    // The members start zeroed, so a part that the reader does not fill is dumped as zeros and not
    // as leftover memory.
    core::SettingsImage settings{};
    std::array<core::TrackRecord, core::kTrackCount> tracks{};
    std::array<core::SpotCodeRecord, core::kTrackCount> spots{};
    core::TrackRecord allTracks{};

    // The readers fill this object through the returned tables, and the dump then takes the
    // records from its members. It must therefore live until the last record is written.
    core::OptionFileTables Tables() { return {settings, tracks, spots, allTracks}; }
};

void WriteSettingsBlocks(JsonWriter& json, const OptionTables& t, const DumpOptions& options, bool allFtpSetups) {
    json.Key("setup");
    WriteSetupRecord(json, t.settings.setup, options);
    json.Key("users");
    WriteUsersRecord(json, t.settings.users);
    json.Key("tracks");
    WriteTrackTable(json, t.tracks);
    json.Key("ftpSetups");
    json.BeginArray();
    for (int i = 0; i < core::kFtpSetupCount; ++i) {
        // Entry 0 is written in either case. When the layout holds only that one, null fills the
        // other places, so the array keeps its length of kFtpSetupCount.
        if (i == 0 || allFtpSetups) {
            WriteFtpSetupRecord(json, t.settings.ftp[i], options);
        } else {
            json.Null();
        }
    }
    json.EndArray();
    json.Key("emailSetup");
    WriteEmailSetupRecord(json, t.settings.email, options);
    json.Key("contactInformation");
    WriteContactInformation(json, t.settings.contact);
    json.Key("hostSetup");
    WriteHostSetupRecord(json, t.settings.host);
    json.Key("spots");
    WriteSpotTable(json, t.spots, t.tracks);
    json.Key("barcodeSetup");
    WriteBarcodeSetupRecord(json, t.settings.barcodeSetup);
    json.Key("barcodeTexts");
    WriteBarcodeTexts(json, t.settings.barcodeTexts);
    json.Key("networkIdentity");
    WriteDeviceNetworkIdentity(json, t.settings.networkIdentity);
}

DumpResult DumpOptionFile(const std::string& bytes, const std::string& name, JsonWriter& json,
                          const DumpOptions& options, const Head& head) {
    DumpResult result;
    const auto t = std::make_unique<OptionTables>();
    const core::FileReadReport report = core::ReadOptionFileImage(bytes, t->Tables(), name);
    TakeReport(result, report);
    head(result);
    if (!report.read) return result;
    // Offsets and size depend on the version found in the file, so the layout can be looked up
    // only after a successful read.
    const core::OptionFileLayout layout = core::OptionFileLayoutOf(report.version);
    // The load skips the saved identity; the dump shows it.
    if (bytes.size() >= layout.networkIdentity + sizeof(core::DeviceNetworkIdentity)) {
        std::memcpy(static_cast<void*>(&t->settings.networkIdentity), bytes.data() + layout.networkIdentity,
                    sizeof(core::DeviceNetworkIdentity));
    }
    // The size that belongs to the file's own version, not to the newest one, for comparison with
    // "size" in the head.
    json.Int("expectedSize", static_cast<std::int64_t>(layout.size));
    json.Flag("converted", report.version < core::kOptionFileVersion);
    WriteSettingsBlocks(json, *t, options, !layout.oldFtp);
    json.Key("reportColumns");
    WriteReportColumnList(json, t->settings.reportColumns);
    json.Key("allTracks");
    // The key is written for every layout, with null where the version has no such record. The
    // index -1 marks a record that is not one of the numbered tracks.
    if (layout.hasAllTracks) {
        WriteTrackRecord(json, t->allTracks, -1);
    } else {
        json.Null();
    }
    json.Key("bluetoothTagSetup");
    WriteBluetoothTagSetup(json, t->settings.bluetooth);
    json.Key("networkTagSetup");
    WriteNetworkTagSetup(json, t->settings.network);
    return result;
}

DumpResult DumpRailCarFile(const std::string& bytes, JsonWriter& json, const Head& head) {
    DumpResult result;
    std::array<core::TrackStatusRecord, core::kTrackCount> statuses;
    statuses.fill(EmptyStatus());
    auto vehicles = std::make_unique<std::array<core::RailVehicleRecord, core::kRailVehicleCount>>();
    std::memset(static_cast<void*>(vehicles->data()), 0, sizeof(core::RailVehicleRecord) * vehicles->size());
    auto pool = std::make_unique<std::array<std::uint8_t, core::kCommentsPoolSize>>();
    // The pool starts out as free bytes, not zeros, because the scan below takes a 0 as the end of
    // a text and would list a leftover one as an empty comment.
    pool->fill(core::kFreeCommentByte);
    core::TrackStatusRecord allTracks = EmptyStatus();
    const core::RailCarReadReport report = core::ReadRailCarImage(bytes, statuses, *vehicles, *pool, allTracks);
    TakeReport(result, report);
    head(result);
    if (!report.read) return result;

    json.Key("trackStatuses");
    WriteTrackStatusTable(json, statuses);
    // The count stated by the file and the number of records loaded are shown separately, since
    // they need not agree. The loops below go by the number loaded.
    json.Int("vehicleCount", report.fileVehicleCount);
    json.Int("vehiclesRead", report.vehiclesRead);
    int inUse = 0;
    // Only the value 1 is counted here, while the list below takes any value but 0. A record whose
    // inUse is 2 is thus listed but not counted.
    for (int i = 0; i < report.vehiclesRead; ++i) inUse += (*vehicles)[static_cast<std::size_t>(i)].inUse == 1 ? 1 : 0;
    json.Int("vehiclesInUse", inUse);
    json.Key("vehicles");
    json.BeginArray();
    for (int i = 0; i < report.vehiclesRead; ++i) {
        const core::RailVehicleRecord& r = (*vehicles)[static_cast<std::size_t>(i)];
        // Unused records are skipped, so a vehicle's place in the array is not its number. The
        // index is passed along for that reason, and the pool because the comments are stored
        // there.
        if (r.inUse != 0) WriteRailVehicleRecord(json, r, i, *pool);
    }
    json.EndArray();
    json.Int("commentsLength", report.fileCommentsLength);
    json.Key("comments");
    json.BeginArray();
    const auto length = static_cast<std::size_t>(report.commentsLength);
    // Splits the pool into texts. A text ends at a 0, at a free byte or at the end of the part
    // that was read. The bytes A, B, 0, free, C, 0 give "AB" at offset 0 and "C" at offset 4.
    for (std::size_t i = 0; i < length;) {
        if ((*pool)[i] == core::kFreeCommentByte) {
            ++i;
            continue;
        }
        std::string text;
        const std::size_t start = i;
        while (i < length && (*pool)[i] != 0 && (*pool)[i] != core::kFreeCommentByte)
            text += static_cast<char>((*pool)[i++]);
        json.BeginObject();
        json.Int("offset", static_cast<std::int64_t>(start));
        json.Text("text", text);
        json.EndObject();
        // Steps over the terminator. Without this the next pass would start on the same 0, add an
        // empty text and never move on.
        if (i < length && (*pool)[i] == 0) ++i;
    }
    json.EndArray();
    json.Key("allTracksStatus");
    WriteTrackStatusRecord(json, allTracks, -1);
    return result;
}

DumpResult DumpYardTrackFile(const std::string& bytes, JsonWriter& json, const Head& head) {
    DumpResult result;
    std::array<core::YardRecord, core::kYardCount> yards{};
    auto tracks = std::make_unique<std::array<std::array<core::TrackRecord, core::kTrackCount>, core::kYardCount>>();
    std::memset(static_cast<void*>(tracks->data()), 0, sizeof(*tracks));
    // The reader asks for the track table of one yard at a time. The span points into the heap
    // array, so what it stores there is what the loop below writes.
    const core::YardReadReport report = core::ReadYardTrackImage(
        bytes, yards, [&](int yard) { return std::span((*tracks)[static_cast<std::size_t>(yard)]); });
    TakeReport(result, report);
    head(result);
    if (!report.read) return result;
    json.Int("yardCount", report.fileYardCount);
    int inUse = 0;
    for (int y = 0; y < report.yardsRead; ++y) inUse += yards[static_cast<std::size_t>(y)].inUse == 1 ? 1 : 0;
    json.Int("yardsInUse", inUse);
    json.Key("yards");
    json.BeginArray();
    // Each yard that was read is listed, in use or not, so the place in the array is also the
    // yard's number.
    for (int y = 0; y < report.yardsRead; ++y) {
        json.BeginObject();
        WriteYardMembers(json, yards[static_cast<std::size_t>(y)], y);
        json.Key("tracks");
        WriteTrackTable(json, (*tracks)[static_cast<std::size_t>(y)]);
        json.EndObject();
    }
    json.EndArray();
    return result;
}

DumpResult DumpYardStatusFile(const std::string& bytes, JsonWriter& json, const Head& head) {
    DumpResult result;
    auto statuses =
        std::make_unique<std::array<std::array<core::TrackStatusRecord, core::kTrackCount>, core::kYardCount>>();
    for (auto& yard : *statuses) yard.fill(EmptyStatus());
    // The file has no count: its size tells how many yards it holds.
    const std::size_t body = bytes.size() > core::kVersionSize ? bytes.size() - core::kVersionSize : 0;
    // Rounds up, so that a cut-off last block still counts as a yard: a body of two blocks and one
    // byte gives 3, an empty body gives 0.
    std::size_t blocks = (body + core::kYardStatusBlockSize - 1) / core::kYardStatusBlockSize;
    // The callback below uses the yard number as an index into a table of kYardCount entries, so
    // the number of blocks must not exceed it.
    if (blocks > static_cast<std::size_t>(core::kYardCount)) {
        result.warnings.push_back("the file holds more than 40 yard blocks; the first 40 are shown");
        blocks = core::kYardCount;
    }
    const core::YardReadReport report = core::ReadYardStatusImage(bytes, static_cast<int>(blocks), [&](int yard) {
        return std::span((*statuses)[static_cast<std::size_t>(yard)]);
    });
    // Set aside and put back in front, so that the warning about the number of blocks comes before
    // the reader's own lines.
    std::vector<std::string> found = std::move(result.warnings);
    TakeReport(result, report);
    result.warnings.insert(result.warnings.begin(), found.begin(), found.end());
    head(result);
    if (!report.read) return result;
    json.Int("yardBlocks", static_cast<std::int64_t>(blocks));
    json.Key("yards");
    json.BeginArray();
    for (std::size_t y = 0; y < blocks; ++y) {
        json.BeginObject();
        json.Int("index", static_cast<std::int64_t>(y));
        json.Key("statuses");
        WriteTrackStatusTable(json, (*statuses)[y]);
        json.EndObject();
    }
    json.EndArray();
    return result;
}

DumpResult DumpSerialFile(const std::string& bytes, JsonWriter& json, const Head& head) {
    DumpResult result;
    auto records = std::make_unique<std::array<core::SerialFileRecord, core::kRailVehicleCount>>();
    std::memset(static_cast<void*>(records->data()), 0, sizeof(*records));
    const core::SerialReadReport report = core::ReadSerialImage(bytes, *records);
    TakeReport(result, report);
    head(result);
    if (!report.read) return result;
    json.Int("count", report.fileCount);
    json.Int("recordsRead", report.recordsRead);
    // A record counts as empty when all its bytes equal those of this one. A difference in a
    // single byte is enough for it to be counted and listed.
    const core::SerialFileRecord empty{};
    int notEmpty = 0;
    for (int i = 0; i < report.recordsRead; ++i) {
        notEmpty += std::memcmp(&(*records)[static_cast<std::size_t>(i)], &empty, sizeof empty) != 0 ? 1 : 0;
    }
    json.Int("notEmpty", notEmpty);
    json.Key("records");
    json.BeginArray();
    for (int i = 0; i < report.recordsRead; ++i) {
        const core::SerialFileRecord& r = (*records)[static_cast<std::size_t>(i)];
        // Empty records are left out, and the index tells where in the file's table a listed one
        // stands: records 0 and 5 alone give two entries with the indexes 0 and 5.
        if (std::memcmp(&r, &empty, sizeof empty) != 0) WriteSerialFileRecord(json, r, i);
    }
    json.EndArray();
    return result;
}

// The output queue (the messages waiting to be sent, in queue order) and the message history (newest first).
DumpResult DumpQueueFile(const std::string& bytes, JsonWriter& json, const Head& head) {
    DumpResult result;
    auto state = std::make_unique<core::OutputQueueState>();
    state->entries.fill(core::EmptyOutputMessage());
    state->status.fill(core::EmptyMessageStatusRecord());
    const core::QueueReadReport report = core::ReadQueueFileImage(bytes, *state);
    TakeReport(result, report);
    head(result);
    if (!report.read) return result;
    json.Int("messageCount", report.entries);
    json.Key("messages");
    json.BeginArray();
    for (int i = 0; i < core::kOutputQueueSize; ++i) {
        const core::OutputMessage& m = state->entries[static_cast<std::size_t>(i)];
        if (m.inUse == 1) WriteOutputMessage(json, m, i, state->tickets[static_cast<std::size_t>(i)]);
    }
    json.EndArray();
    json.Key("history");
    json.BeginArray();
    for (int i = 0; i < core::kMessageStatusSize; ++i) {
        const core::MessageStatusRecord& r = state->status[static_cast<std::size_t>(i)];
        if (r.inUse == 1) WriteMessageStatusRecord(json, r, i);
    }
    json.EndArray();
    return result;
}

DumpResult DumpExchangeFile(const std::string& bytes, JsonWriter& json, const DumpOptions& options, const Head& head) {
    DumpResult result;
    const core::ExchangeCheck check = core::CheckSetupExchangeImage(bytes);
    result.hasVersion = check.hasVersion;
    result.version = check.version;
    // A result other than 0 is the fault. It sets the error here, but does not by itself end the
    // dump.
    if (check.result != 0) result.error = check.logLines.empty() ? std::string("bad file") : check.logLines.front();
    head(result);
    // Unlike the other kinds, a damaged exchange file is still shown as far as it is intact; only
    // when no section is left does the dump stop after the head.
    if (check.intactSections == 0) return result;

    const auto t = std::make_unique<OptionTables>();
    core::CopySetupExchangeSections(bytes, check.intactSections, t->Tables());
    json.Int("expectedSize", static_cast<std::int64_t>(core::kSetupExchangeFileSize));
    json.Key("sections");
    json.BeginArray();
    // Lists the lost sections too, so that the reader can see where the damage begins. Intact
    // sections form an unbroken run from the first: with intactSections at 3, the indexes 0, 1 and
    // 2 are flagged true and the rest false.
    for (int i = 0; i < core::kExchangeSectionCount; ++i) {
        json.BeginObject();
        json.Text("tag", core::kExchangeSections[i].tag);
        json.Int("offset", static_cast<std::int64_t>(core::ExchangeSectionOffset(i)));
        json.Flag("intact", i < check.intactSections);
        json.EndObject();
    }
    json.EndArray();
    // Looks the block up among the intact sections only. A block that was lost gets no member at
    // all, since its record in the tables was never filled and would show zeros as if they came
    // from the file.
    const auto intact = [&](core::ExchangeBlock block) {
        for (int i = 0; i < check.intactSections; ++i) {
            if (core::kExchangeSections[i].block == block) return true;
        }
        return false;
    };
    using core::ExchangeBlock;
    if (intact(ExchangeBlock::Setup)) {
        json.Key("setup");
        WriteSetupRecord(json, t->settings.setup, options);
    }
    if (intact(ExchangeBlock::Users)) {
        json.Key("users");
        WriteUsersRecord(json, t->settings.users);
    }
    if (intact(ExchangeBlock::Tracks)) {
        json.Key("tracks");
        WriteTrackTable(json, t->tracks);
    }
    if (intact(ExchangeBlock::Ftp1)) {
        json.Key("ftpSetup1");
        WriteFtpSetupRecord(json, t->settings.ftp[0], options);
    }
    if (intact(ExchangeBlock::Email)) {
        json.Key("emailSetup");
        WriteEmailSetupRecord(json, t->settings.email, options);
    }
    if (intact(ExchangeBlock::Contact)) {
        json.Key("contactInformation");
        WriteContactInformation(json, t->settings.contact);
    }
    if (intact(ExchangeBlock::Host)) {
        json.Key("hostSetup");
        WriteHostSetupRecord(json, t->settings.host);
    }
    if (intact(ExchangeBlock::Spots)) {
        // The spot table is written together with the tracks. If those were lost, an empty span is
        // passed in place of the zeroed table.
        json.Key("spots");
        WriteSpotTable(json, t->spots,
                       intact(ExchangeBlock::Tracks) ? std::span<const core::TrackRecord>(t->tracks)
                                                     : std::span<const core::TrackRecord>());
    }
    if (intact(ExchangeBlock::BarcodeSetup)) {
        json.Key("barcodeSetup");
        WriteBarcodeSetupRecord(json, t->settings.barcodeSetup);
    }
    if (intact(ExchangeBlock::BarcodeTexts)) {
        json.Key("barcodeTexts");
        WriteBarcodeTexts(json, t->settings.barcodeTexts);
    }
    if (intact(ExchangeBlock::NetworkIdentity)) {
        core::DeviceNetworkIdentity identity{};
        // The identity is copied straight from the bytes into a record of its own. The offset is
        // that of section 10, so the NetworkIdentity block has to keep this index in
        // kExchangeSections.
        std::memcpy(static_cast<void*>(&identity), bytes.data() + core::ExchangeSectionOffset(10), sizeof identity);
        json.Key("networkIdentity");
        WriteDeviceNetworkIdentity(json, identity);
    }
    return result;
}

constexpr OptionRule kOptions[] = {{"--type", true}, {"--show-passwords", false}};

}  // namespace

int RunDumpCommand(const std::vector<std::string>& args, ToolIo& io) {
    ParsedArgs parsed;
    if (const platform::Status given = ParseArgs(args, kOptions, parsed); !given.ok()) {
        return FailCommand(io, "dump", given);
    }
    if (parsed.positionals.size() != 1) return FailCommand(io, "dump", "give exactly one FILE");
    const std::string& path = parsed.positionals[0];
    const std::string name = std::filesystem::path(path).filename().string();
    std::optional<DumpKind> kind;
    if (parsed.Has("--type")) {
        const std::string& type = parsed.options.at("--type");
        kind = KindOf(type, kTypeNames);
        if (!kind) kind = KindOf(type, kFileNames);
        if (!kind) {
            return FailCommand(io, "dump",
                               "unknown --type \"" + type +
                                   "\" (option, railcar, yardtrk, yardstatus, serialdata, setup or outqueue)");
        }
    } else {
        kind = KindOf(name, kFileNames);
        if (!kind) {
            return FailCommand(io, "dump",
                               "\"" + name +
                                   "\" is not the name of a data file; give its kind with --type (option, railcar, "
                                   "yardtrk, yardstatus, serialdata, setup or outqueue)");
        }
    }
    // The file as the device would load it: with the changes the folder's journal holds for it.
    const std::filesystem::path filePath(path);
    const platform::DataFolder folder(filePath.has_parent_path() ? filePath.parent_path() : std::filesystem::path("."));
    const core::JournaledFolderView journal(folder);
    core::JournaledRead read = journal.Read(name, LargestFileOf(*kind));
    platform::FileReadResult file = std::move(read.file);
    switch (file.status) {
        case platform::FileReadStatus::Missing:
            return FailRun(io, "dump", "cannot read " + path + ": No such file or directory");
        case platform::FileReadStatus::Unreadable:
            return FailRun(io, "dump", "cannot read " + path + ": " + file.Cause());
        case platform::FileReadStatus::NotRegular:
            return FailRun(io, "dump", "cannot read " + path + ": not a regular file");
        case platform::FileReadStatus::Read:
        case platform::FileReadStatus::TooLarge:
            break;
    }
    // Of a file longer than any valid one only that much is read and shown, as the device does.
    std::vector<std::string> fileWarnings = journal.Problems();
    if (!read.problem.empty()) fileWarnings.push_back(read.problem);
    if (file.status == platform::FileReadStatus::TooLarge) {
        fileWarnings.push_back("the file is larger than any valid file of its kind (" + std::to_string(file.size) +
                               " bytes); only its first " + std::to_string(file.bytes.size()) + " bytes were read");
    }
    const std::optional<std::string> bytes(std::move(file.bytes));

    DumpOptions options;
    options.showPasswords = parsed.Has("--show-passwords");
    JsonWriter json;
    json.BeginObject();
    const Head head = [&](const DumpResult& found) {
        json.Int("schema", kDumpJsonSchema);
        json.Text("file", path);
        json.Text("kind", KindText(*kind));
        json.Int("size", static_cast<std::int64_t>(std::max<std::uint64_t>(file.size, bytes->size())));
        if (found.hasVersion) {
            json.Int("version", found.version);
        } else {
            json.Key("version");
            json.Null();
        }
        if (read.changesApplied > 0) json.Int("journalChanges", read.changesApplied);
        if (found.error) json.Text("error", *found.error);
        if (!found.warnings.empty() || !fileWarnings.empty()) {
            json.Key("warnings");
            json.BeginArray();
            for (const std::string& w : fileWarnings) json.String(w);
            for (const std::string& w : found.warnings) json.String(w);
            json.EndArray();
        }
    };
    // The fault lines name the file as the device knows it.
    const std::string fileName = KindOf(name, kFileNames) ? name : std::string(core::kOptionFileName);
    DumpResult result;
    switch (*kind) {
        case DumpKind::Option:
            result = DumpOptionFile(*bytes, fileName, json, options, head);
            break;
        case DumpKind::RailCar:
            result = DumpRailCarFile(*bytes, json, head);
            break;
        case DumpKind::YardTrack:
            result = DumpYardTrackFile(*bytes, json, head);
            break;
        case DumpKind::YardStatus:
            result = DumpYardStatusFile(*bytes, json, head);
            break;
        case DumpKind::Serial:
            result = DumpSerialFile(*bytes, json, head);
            break;
        case DumpKind::Exchange:
            result = DumpExchangeFile(*bytes, json, options, head);
            break;
        case DumpKind::Queue:
            result = DumpQueueFile(*bytes, json, head);
            break;
    }
    json.EndObject();
    io.out << json.Take();

    for (const std::string& w : fileWarnings) io.err << "aei-tool dump: " << name << ": " << w << "\n";
    for (const std::string& w : result.warnings) io.err << "aei-tool dump: " << name << ": " << w << "\n";
    if (result.error) {
        return FailRun(io, "dump", path + ": " + *result.error);
    }
    return kExitOk;
}

}  // namespace tool
