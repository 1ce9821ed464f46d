#include "app/tool/report_command.h"

#include <sys/stat.h>

#include <cerrno>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "app/tool/scratch_folder.h"
#include "app/tool/tool_args.h"
#include "app/tool/tool_environment.h"
#include "core/logs/diagnostics.h"
#include "core/settings/editions.h"
#include "core/settings/maker_accounts.h"
#include "core/store/data_file_images.h"
#include "core/store/journaled_view.h"
#include "core/store/store.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/manual_clock.h"
#include "platform/queued_answer_shell.h"
#include "platform/unit_id.h"
#include "reports/body_text_report.h"
#include "reports/edi_text_report.h"
#include "reports/report_sources.h"
#include "reports/spreadsheet_report.h"
#include "reports/t94_report.h"
#include "tags/tag_format.h"

namespace tool {

namespace {

namespace fs = std::filesystem;

constexpr OptionRule kOptions[] = {
    {"--data-dir", true},      {"--track", true},  {"--out", true},
    {"--customer-code", true}, {"--yards", false}, {"--now", true},
};

// The kinds up to Sheet cover one track and need --track; AllTracksSheet refuses it.
enum class ReportKind { T94, Edi, Body, Sheet, AllTracksSheet };

int Fail(ToolIo& io, const std::string& message) { return FailCommand(io, "report", message); }
int Failed(ToolIo& io, const std::string& message) { return FailRun(io, "report", message); }

std::optional<ReportKind> KindOf(const std::string& text) {
    if (text == "t94") return ReportKind::T94;
    if (text == "edi") return ReportKind::Edi;
    if (text == "body") return ReportKind::Body;
    if (text == "csv") return ReportKind::Sheet;
    if (text == "csv-all") return ReportKind::AllTracksSheet;
    return std::nullopt;
}

// "YYYY-MM-DD HH:MM:SS".
std::optional<platform::LocalTime> ParseNow(const std::string& text) {
    // With the length and the separators fixed, each number below can be cut out at a constant
    // offset: in "2025-03-21 09:05:03" the month is at 5 and the hour at 11.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const auto part = [&](std::size_t at, std::size_t length, int low, int high) {
        return ParseIntInRange(text.substr(at, length), low, high);
    };
    const auto year = part(0, 4, 1900, 9999);
    const auto month = part(5, 2, 1, 12);
    const auto day = part(8, 2, 1, 31);
    const auto hour = part(11, 2, 0, 23);
    const auto minute = part(14, 2, 0, 59);
    const auto second = part(17, 2, 0, 59);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    platform::LocalTime time{*year, *month, *day, *hour, *minute, *second};
    // A day the month does not have (31 April) comes back as another date.
    const platform::LocalTime check = platform::LocalTimeFromSeconds(platform::SecondsSince1970(time));
    if (check.month != time.month || check.day != time.day) return std::nullopt;
    return check;
}

// True when the path lies in the folder (or is the folder).
bool IsInside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    // Links and ".." are resolved as far as the path exists, so a report file that is not there
    // yet can be tested too.
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    const fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // a trailing separator
        // Whole path components are compared, not characters, so /data2 is not taken to lie inside
        // /data.
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

// The start-up steps of the store that a report run needs: the edition's tag formats.
class ReportStartUp final : public core::StoreStartUpHooks {
  public:
    // Keeps a reference to the format table, which must outlive this object and the store that
    // calls the hooks.
    ReportStartUp(tags::TagFormatTable& formats, int customerCode) : formats_(formats), customerCode_(customerCode) {}
    void LoadBuiltInSiteLists() override {}
    void EmptyRunTimeQueues() override {}
    void BuildTagFormatTable() override { formats_.BuildTagFormats(customerCode_); }

  private:
    tags::TagFormatTable& formats_;
    int customerCode_;
};

// Joins the log lines behind the path: the first after a colon, the others after semicolons.
std::string Describe(const std::string& path, const core::FileReadReport& report) {
    std::string text = "damaged data file \"" + path + "\"";
    for (std::size_t i = 0; i < report.logLines.size(); ++i) text += (i == 0 ? ": " : "; ") + report.logLines[i];
    return text;
}

// Reads a data file's bytes into scratch tables, only to learn whether they are sound: Corruption with the
// message when they are not.
platform::Status CheckDataFile(std::string_view name, const std::string& bytes, const std::string& path) {
    core::FileReadReport report;
    if (name == core::kRailCarFileName) {
        auto statuses = std::make_unique<std::array<core::TrackStatusRecord, core::kTrackCount>>();
        auto vehicles = std::make_unique<std::array<core::RailVehicleRecord, core::kRailVehicleCount>>();
        auto pool = std::make_unique<std::array<std::uint8_t, core::kCommentsPoolSize>>();
        core::TrackStatusRecord allTracks{};
        report = core::ReadRailCarImage(bytes, *statuses, *vehicles, *pool, allTracks);
    } else if (name == core::kSerialFileName) {
        auto records = std::make_unique<std::array<core::SerialFileRecord, core::kRailVehicleCount>>();
        report = core::ReadSerialImage(bytes, *records);
    } else {
        auto settings = std::make_unique<core::SettingsImage>();
        auto tracks = std::make_unique<std::array<core::TrackRecord, core::kTrackCount>>();
        auto spots = std::make_unique<std::array<core::SpotCodeRecord, core::kTrackCount>>();
        core::TrackRecord allTracks{};
        report = core::ReadOptionFileImage(bytes, core::OptionFileTables{*settings, *tracks, *spots, allTracks}, name);
    }
    if (!report.read || report.truncated) return platform::Status::Corruption(Describe(path, report));
    return platform::Status::Ok();
}

// What a report run is asked for, checked.
struct ReportRequest {
    ReportKind kind;
    int customerCode;
    core::OptionsRecord options;
    // Refers to the caller's clock, which has to live until BuildReport returns.
    platform::ManualClock& clock;
    fs::path dataDir;
    std::string track;  // empty for csv-all
};

// Copies the data files into the scratch folder, loads the copies as the reader would and builds the report
// image. Nothing when it is built, the exit status (the message written) otherwise.
std::optional<int> BuildReport(ToolIo& io, const ReportRequest& request, const ScratchFolder& scratch,
                               std::string& image) {
    if (scratch.Path().empty()) return Failed(io, "cannot make a temporary folder");
    const platform::DataFolder copyFolder(scratch.Path());
    platform::QueuedAnswerShell shell;
    core::Diagnostics diagnostics(copyFolder, request.clock, shell);
    tags::TagFormatTable formats(diagnostics);
    const platform::FixedUnitId noUnitId;
    ReportStartUp startUp(formats, request.customerCode);
    auto store = std::make_unique<core::Store>(request.options, diagnostics, copyFolder, shell, request.clock,
                                               core::MakerAccounts{}, noUnitId, &startUp);

    // The data files are copied first; the store loads (and may fix up and save) only the copies.
    struct DataFile {
        std::string name;
        bool required;
        bool check;
        std::size_t largest;
    };
    const std::vector<DataFile> files = {
        {std::string(store->OptionFileName()), true, true, core::kOptionFileLargest},
        {std::string(core::kRailCarFileName), true, true, core::kRailCarFileLargest},
        {std::string(core::kSerialFileName), false, true, core::kSerialFileLargest},
        {std::string(core::kYardTrackFileName), false, false, core::kYardTrackFileLargest},
        {std::string(core::kYardStatusFileName), false, false, core::kYardStatusFileLargest},
    };
    // Each file as the device would load it: with the changes the folder's journal holds for it.
    const platform::DataFolder dataFolder(request.dataDir);
    const core::JournaledFolderView journal(dataFolder);
    if (journal.Unusable()) return Failed(io, journal.Problems().front());
    for (const DataFile& file : files) {
        const std::string path = (request.dataDir / file.name).string();
        const platform::FileReadResult read = journal.Read(file.name, file.largest).file;
        switch (read.status) {
            case platform::FileReadStatus::Missing:
                if (file.required) return Failed(io, "missing data file \"" + path + "\"");
                continue;
            case platform::FileReadStatus::Unreadable:
                return Failed(io, "cannot read data file \"" + path + "\" (" + read.Cause() + ")");
            case platform::FileReadStatus::NotRegular:
                return Failed(io, "data file \"" + path + "\" is not a regular file");
            case platform::FileReadStatus::TooLarge:
                return Failed(io, "damaged data file \"" + path + "\": larger than any valid file (" +
                                      std::to_string(read.size) + " bytes)");
            case platform::FileReadStatus::Read:
                break;
        }
        if (file.check) {
            if (const platform::Status damage = CheckDataFile(file.name, read.bytes, path); !damage.ok()) {
                return Failed(io, std::string(damage.message()));
            }
        }
        if (!scratch.Put(file.name, read.bytes)) {
            return Failed(io, "cannot copy data file \"" + path + "\"");
        }
    }
    store->LoadAtStart();

    int track = -1;
    if (request.kind != ReportKind::AllTracksSheet) {
        const std::string& name = request.track;
        track = store->GetTracks().FindTrackIndex(name);
        if (track < 0) return Failed(io, "no track \"" + name + "\" in \"" + request.dataDir.string() + "\"");
    }

    const reports::ReportSources sources{
        diagnostics,        copyFolder,           request.clock, store->GetSettings(),
        store->GetTracks(), store->GetVehicles(), formats,       store->GetSerialRecords()};
    switch (request.kind) {
        case ReportKind::T94:
            image = reports::BuildT94Image(sources, track);
            break;
        case ReportKind::Edi:
            image = reports::BuildEdiTextImage(sources, track);
            break;
        case ReportKind::Body:
            image = reports::BuildBodyTextImage(sources, track);
            break;
        case ReportKind::Sheet:
            image = reports::BuildSpreadsheetImage(sources, track);
            break;
        case ReportKind::AllTracksSheet:
            image = reports::BuildAllTracksSpreadsheetImage(sources);
            break;
    }
    return std::nullopt;
}

// "-" is standard output. A new file or a plain one is written whole in one step, so a reader finds the old
// report or the new one; anything else that stands at the path (a FIFO, a device, a link to a terminal or
// to a file elsewhere) is written into as it is, never replaced.
int WriteReport(ToolIo& io, const std::string& out, const std::string& image) {
    if (out == "-") {
        io.out.write(image.data(), static_cast<std::streamsize>(image.size()));
        io.out.flush();
        return io.out ? kExitOk : Failed(io, "cannot write the report to standard output");
    }
    struct stat info {};
    if (::lstat(out.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        errno = 0;
        if (!platform::WriteFileAtomically(out, image)) {
            return Failed(io, "cannot write " + out + (errno != 0 ? ": " + ErrorText(errno) : std::string()));
        }
        return kExitOk;
    }
    if (!platform::WriteThrough(out, image)) {
        return Failed(
            io, "cannot write \"" + out + "\" (" + std::error_code(errno, std::generic_category()).message() + ")");
    }
    return kExitOk;
}

}  // namespace

int RunReportCommand(const std::vector<std::string>& args, ToolIo& io) {
    ParsedArgs parsed;
    if (const platform::Status given = ParseArgs(args, kOptions, parsed); !given.ok()) {
        return Fail(io, std::string(given.message()));
    }
    if (parsed.positionals.size() != 1) return Fail(io, "give one report kind: t94, edi, body, csv or csv-all");
    const std::optional<ReportKind> kind = KindOf(parsed.positionals[0]);
    if (!kind) return Fail(io, "unknown report kind \"" + parsed.positionals[0] + "\"");
    if (!parsed.Has("--data-dir")) return Fail(io, "--data-dir is needed");
    if (!parsed.Has("--out")) return Fail(io, "--out is needed");
    const bool allTracks = *kind == ReportKind::AllTracksSheet;
    if (!allTracks && !parsed.Has("--track")) return Fail(io, "--track is needed for this report");
    if (allTracks && parsed.Has("--track")) return Fail(io, "csv-all takes no --track");

    int customerCode = 1;
    if (parsed.Has("--customer-code")) {
        const auto code = ParseIntInRange(parsed.options["--customer-code"], 0, kMaxCustomerCode);
        if (!code || !core::IsKnownEdition(*code)) {
            return Fail(io, "unknown customer code \"" + parsed.options["--customer-code"] + "\"");
        }
        customerCode = *code;
    }
    core::OptionsRecord options = core::OptionsForEdition(customerCode);
    if (parsed.Has("--yards")) options.YardsEnabled = 1;
    // The report run never asks the computer for a unit id.
    options.NoDeviceServices = 1;

    platform::RealClock realClock;
    platform::LocalTime now = realClock.NowLocal();
    if (parsed.Has("--now")) {
        const std::optional<platform::LocalTime> given = ParseNow(parsed.options["--now"]);
        if (!given) return Fail(io, "bad time \"" + parsed.options["--now"] + "\" (YYYY-MM-DD HH:MM:SS)");
        now = *given;
    }
    platform::ManualClock clock(now);
    clock.SetTimeZone(realClock.TimeZoneBiasMinutes(), realClock.DaylightBiasMinutes(), realClock.IsDaylightTime());

    const fs::path dataDir = parsed.options["--data-dir"];
    const std::string out = parsed.options["--out"];
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) {
        return Failed(io, "cannot use the data folder " + dataDir.string() + ": " +
                              (ec                        ? ec.message()
                               : fs::exists(dataDir, ec) ? "Not a directory"
                                                         : "No such file or directory"));
    }
    if (out != "-" && IsInside(out, dataDir)) return Fail(io, "--out must lie outside the data folder");

    std::string image;
    {
        // Held back until the scratch folder is gone, so that an interrupt never leaves the copies behind.
        const SignalsHeldBack signalsHeld;
        const ScratchFolder scratch;
        if (const std::optional<int> failed =
                BuildReport(io, ReportRequest{*kind, customerCode, options, clock, dataDir, parsed.options["--track"]},
                            scratch, image)) {
            return *failed;
        }
    }
    return WriteReport(io, out, image);
}

}  // namespace tool
