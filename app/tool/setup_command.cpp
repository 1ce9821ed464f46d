#include "app/tool/setup_command.h"

#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <utility>
#include <vector>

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
    {"--help", false},
};

constexpr char kImportName[] = "importsetup.ads";
constexpr char kExportName[] = "exportsetup.ads";

int Fail(ToolIo& io, const std::string& message) { return FailCommand(io, "setup", message); }

bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

int RunSetupCommand(const std::vector<std::string>& args, ToolIo& io) {
    ParsedArgs parsed;
    if (auto error = ParseArgs(args, kOptions, parsed)) return Fail(io, *error);
    if (parsed.Has("--help")) {
        io.out << kSetupUsage << "\n      Fields:";
        std::size_t column = 13;
        for (const std::string& name : SettableSetupFields()) {
            if (column + name.size() + 1 > 110) {
                io.out << "\n       ";
                column = 7;
            }
            io.out << " " << name;
            column += name.size() + 1;
        }
        io.out << "\n";
        return kExitOk;
    }
    if (!parsed.Has("--from") || !parsed.Has("--out")) return Fail(io, "needs --from FILE|DIR and --out FILE|DIR");

    std::filesystem::path from = parsed.options.at("--from");
    if (IsFolder(from)) from /= kImportName;
    std::filesystem::path out = parsed.options.at("--out");
    if (IsFolder(out)) out /= kExportName;
    // Only a regular file is ever replaced.
    std::error_code ec;
    const auto outStatus = std::filesystem::symlink_status(out, ec);
    if (!ec && std::filesystem::exists(outStatus) && !std::filesystem::is_regular_file(outStatus)) {
        return Fail(io, "--out \"" + out.string() + "\" is not a regular file");
    }

    const std::optional<std::string> bytes = platform::ReadWholeFile(from.string());
    if (!bytes) return Fail(io, "cannot read the setup file \"" + from.string() + "\"");
    const core::ExchangeCheck check = core::CheckSetupExchangeImage(*bytes);
    if (check.result != 0) {
        std::string why = check.logLines.empty() ? std::string("not a setup file") : check.logLines.front();
        return Fail(io, "\"" + from.string() + "\" is not a sound setup file: " + why);
    }
    // A file with bytes behind its last tag is written without them.
    std::string image = bytes->substr(0, core::kSetupExchangeFileSize);

    std::vector<std::pair<std::string, std::string>> accounts;
    for (const std::string& assignment : parsed.positionals) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            return Fail(io, "\"" + assignment + "\" is not FIELD=VALUE");
        }
        const std::string name = assignment.substr(0, equals);
        const std::string value = assignment.substr(equals + 1);
        if (const std::optional<AccountsSetting> setting = AccountsSetupField(name, value)) {
            if (!setting->error.empty()) return Fail(io, setting->error);
            accounts.emplace_back(setting->key, setting->value);
            continue;
        }
        if (auto error = SetSetupField(image, name, value)) return Fail(io, *error);
    }
    // The TLS choices go into the accounts file of the folder the exchange file goes to (the data folder).
    if (!accounts.empty()) {
        const platform::DataFolder folder(out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path());
        if (!core::SaveAccountValues(folder, accounts)) {
            return Fail(io, "cannot write \"" + folder.PathOf(core::kMakerAccountsFileName) + "\"");
        }
    }
    if (!platform::WriteFileAtomically(out.string(), image, S_IRUSR | S_IWUSR)) {
        return Fail(io, "cannot write \"" + out.string() + "\"");
    }
    io.out << out.string() << "\n";
    return kExitOk;
}

}  // namespace tool
