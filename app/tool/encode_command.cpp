#include "app/tool/encode_command.h"

#include <ostream>

#include "app/tool/tool_args.h"
#include "app/tool/tool_environment.h"
#include "tags/tag_encoder.h"

namespace tool {

namespace {

constexpr OptionRule kOptions[] = {
    {"--format", true},
    {"--customer-code", true},
};

int Fail(ToolIo& io, const std::string& message) { return FailCommand(io, "encode", message); }

std::string FormatNames(const tags::TagFormatTable& formats) {
    std::string names;
    for (int i = 0; i < tags::kFormatSlots; ++i) {
        const tags::TagFormat format = formats.GetTagFormatData(i);
        if (format.inUse != 1) continue;
        if (!names.empty()) names += ", ";
        names += tags::FormatNameOf(format);
    }
    return names;
}

std::string FieldList(const tags::TagFormat& format) {
    std::string names;
    for (int i = 0; i < tags::FieldCountOf(format); ++i) {
        // Neighbouring fields that share a name are listed once, under the number of the first: A,
        // B, B, C gives #0 "A", #1 "B", #3 "C".
        if (i > 0 && tags::FieldNameOf(format, i) == tags::FieldNameOf(format, i - 1)) continue;
        if (!names.empty()) names += ", ";
        names += "#" + std::to_string(i) + " \"" + std::string(tags::FieldNameOf(format, i)) + "\"";
    }
    return names;
}

}  // namespace

int RunEncodeCommand(const std::vector<std::string>& args, ToolIo& io) {
    ParsedArgs parsed;
    int customerCode = 1;
    if (auto done = StartTagCommand(args, kOptions, "encode", io, parsed, customerCode)) return *done;
    if (!parsed.Has("--format")) return Fail(io, "--format NAME is required");

    std::vector<tags::FieldValue> fields;
    for (const std::string& arg : parsed.positionals) {
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos || equals == 0) {
            return Fail(io, "\"" + arg + "\" is not FIELD=VALUE");
        }
        fields.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
    }

    ToolEnvironment env(customerCode);
    const std::string& name = parsed.options["--format"];
    const int slot = env.formats.FindFormatByName(name);
    if (slot < 0) {
        return Fail(io, "unknown format \"" + name + "\" under customer code " + std::to_string(customerCode) +
                            " (formats: " + FormatNames(env.formats) + ")");
    }
    const tags::TagFormat format = env.formats.GetTagFormatData(slot);
    const tags::EncodeResult result = tags::EncodeTagData(format, fields);
    if (!result.ok) return Fail(io, result.error + " (fields of \"" + name + "\": " + FieldList(format) + ")");

    io.out << "sixbit: " << result.tag.SixBitText() << "\n"
           << "hex: " << result.tag.HexText() << "\n";
    return kExitOk;
}

}  // namespace tool
