#include "app/tool/setup_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <utility>
#include <vector>

#include "app/tool/setup_checks.h"
#include "app/tool/setup_fields.h"
#include "app/tool/tool_args.h"
#include "core/settings/maker_accounts.h"
#include "core/store/data_file_images.h"
#include "platform/files.h"

namespace tool {

namespace {

constexpr OptionRule kOptions[] = {
    {"--from", true},
    {"--out", true},
    {"--unchecked", false},
};

constexpr char kImportName[] = "importsetup.ads";
constexpr char kExportName[] = "exportsetup.ads";

int Fail(ToolIo& io, const std::string& message) { return FailCommand(io, "setup", message); }
int Failed(ToolIo& io, const std::string& message) { return FailRun(io, "setup", message); }

// Far more than any setup file: what lies beyond is never read.
constexpr std::size_t kLargestSetupFile = 4 * core::kSetupExchangeFileSize;

bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

void PrintSetupFields(std::ostream& out) {
    out << "      Fields:";
    std::size_t column = 13;
    for (const std::string& name : SettableSetupFields()) {
        if (column + name.size() + 1 > 110) {
            out << "\n       ";
            column = 7;
        }
        out << " " << name;
        column += name.size() + 1;
    }
    out << "\n";
}

int RunSetupCommand(const std::vector<std::string>& args, ToolIo& io) {
    ParsedArgs parsed;
    if (const platform::Status given = ParseArgs(args, kOptions, parsed); !given.ok()) {
        return Fail(io, std::string(given.message()));
    }
    if (!parsed.Has("--from") || !parsed.Has("--out")) return Fail(io, "needs --from FILE|DIR and --out FILE|DIR");

    std::vector<SetupAssignment> assignments;
    for (const std::string& assignment : parsed.positionals) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            return Fail(io, "\"" + assignment + "\" is not FIELD=VALUE");
        }
        assignments.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
    }

    std::filesystem::path from = parsed.options.at("--from");
    if (IsFolder(from)) from /= kImportName;
    std::filesystem::path out = parsed.options.at("--out");
    if (IsFolder(out)) out /= kExportName;
    // Only a regular file is ever replaced.
    std::error_code ec;
    const auto outStatus = std::filesystem::symlink_status(out, ec);
    if (!ec && std::filesystem::exists(outStatus) && !std::filesystem::is_regular_file(outStatus)) {
        return Failed(io, "cannot write " + out.string() + ": not a regular file");
    }

    const platform::FileReadResult read = platform::ReadRegularFile(from.string(), kLargestSetupFile);
    switch (read.status) {
        case platform::FileReadStatus::Read:
        case platform::FileReadStatus::TooLarge:
            break;
        case platform::FileReadStatus::Missing:
            return Failed(io, "cannot read the setup file " + from.string() + ": No such file or directory");
        case platform::FileReadStatus::Unreadable:
            return Failed(io, "cannot read the setup file " + from.string() + ": " + read.Cause());
        case platform::FileReadStatus::NotRegular:
            return Failed(io, "cannot read the setup file " + from.string() + ": not a regular file");
    }
    const core::ExchangeCheck check = core::CheckSetupExchangeImage(read.bytes);
    if (check.result != 0) {
        std::string why = check.logLines.empty() ? std::string("not a setup file") : check.logLines.front();
        return Failed(io, from.string() + " is not a sound setup file: " + why);
    }
    // A file with bytes behind its last tag is written without them.
    std::string image = read.bytes.substr(0, core::kSetupExchangeFileSize);

    // The TLS choices go into the accounts file of the folder the exchange file goes to (the data folder).
    std::vector<std::pair<std::string, std::string>> accounts;
    const bool checked = !parsed.Has("--unchecked");
    for (const SetupAssignment& assignment : assignments) {
        if (const std::optional<AccountsSetting> setting = AccountsSetupField(assignment.first, assignment.second)) {
            if (!setting->error.empty()) return Fail(io, setting->error);
            accounts.emplace_back(setting->key, setting->value);
            continue;
        }
        if (checked) {
            if (const platform::Status refusal = CheckSetupField(assignment); !refusal.ok()) {
                return Fail(io, std::string(refusal.message()));
            }
        }
        if (const platform::Status set = SetSetupField(image, assignment.first, assignment.second); !set.ok()) {
            return Fail(io, std::string(set.message()));
        }
    }
    if (checked) {
        if (const platform::Status refusal = CheckFtpServerRules(assignments, image); !refusal.ok()) {
            return Fail(io, std::string(refusal.message()));
        }
    }
    if (!accounts.empty()) {
        const platform::DataFolder folder(out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path());
        if (!core::SaveAccountValues(folder, accounts)) {
            return Failed(io, "cannot write " + folder.PathOf(core::kMakerAccountsFileName));
        }
    }
    errno = 0;
    if (!platform::WriteFileAtomically(out.string(), image, S_IRUSR | S_IWUSR)) {
        return Failed(io, "cannot write " + out.string() + (errno != 0 ? ": " + ErrorText(errno) : std::string()));
    }
    io.out << out.string() << "\n";
    return kExitOk;
}

}  // namespace tool
