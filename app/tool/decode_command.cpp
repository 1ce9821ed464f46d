#include "app/tool/decode_command.h"

#include <algorithm>
#include <ios>
#include <istream>
#include <ostream>

#include "app/common/json_text.h"
#include "app/common/read_faults.h"
#include "app/tool/tag_input.h"
#include "app/tool/tool_args.h"
#include "app/tool/tool_environment.h"
#include "core/records/record_layout.h"
#include "tags/rail_line.h"
#include "tags/tag_decoder.h"
#include "tags/vehicle_identity.h"

namespace tool {

using app::JsonObject;

namespace {

constexpr OptionRule kOptions[] = {
    {"--customer-code", true},
    {"--encoding", true},
    {"--batch", false},
};

int Fail(ToolIo& io, const std::string& message) { return FailCommand(io, "decode", message); }

const char* KindName(int kind) {
    if (kind >= 0 && kind < tags::kFormatSlots) return "vehicle";
    switch (kind) {
        case 200:
            return "track";
        case 202:
            return "spot";
        case 203:
            return "transponder";
        default:
            return "unknown";
    }
}

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string DecodedTagJson(const tags::TagFormatTable& formats, core::Diagnostics& diagnostics,
                           const core::DecodedTagRecord& tag) {
    JsonObject json;
    const int kind = tag.kind;
    const bool formatKind = kind < tags::kFormatSlots;
    json.Number("schema", kDecodeJsonSchema)
        .Number("kind", kind)
        .String("kindName", KindName(kind))
        .Bool("valid", tag.valid == 1)
        .Number("frameNumber", tag.frameNumber)
        .Number("formatCode", tag.formatCode)
        .Number("equipmentGroup", tag.equipmentGroup);

    const int slot = tags::DecodedFormatSlot(kind);
    const tags::TagFormat format = formats.GetTagFormatData(slot < 0 ? 0 : slot);
    if (formatKind) {
        json.String("format", tags::FormatNameOf(format));
        json.String("vehicleId", tags::GetCarID(formats, diagnostics, tag));
    } else {
        json.Null("format").Null("vehicleId");
    }

    const int fieldCount = std::clamp<int>(tag.fieldCount, 0, core::kTagFieldCount);
    json.Number("fieldCount", tag.fieldCount);
    std::vector<std::string> names;
    if (slot >= 0) {
        for (int i = 0; i < fieldCount; ++i) names.emplace_back(tags::FieldNameOf(format, i));
    }
    json.StringArray("fieldNames", names);
    std::vector<std::string> texts;
    for (const auto& text : tag.fieldText) texts.emplace_back(core::TextOf(text));
    json.StringArray("fieldText", texts);
    // The named fields by name; a name that several fields share gets "#N" (the field's number) from its
    // second field on.
    JsonObject fields;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool repeated = std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) !=
                              names.begin() + static_cast<std::ptrdiff_t>(i);
        const std::string key = repeated ? names[i] + " #" + std::to_string(i) : names[i];
        fields.String(key, WithoutTrailingBlanks(texts[i]));
    }
    json.Object("fields", fields);

    if (formatKind) {
        std::string rail = tags::BuildRailLine(formats, tag);
        if (rail.size() >= 2 && rail.compare(rail.size() - 2, 2, "\r\n") == 0) rail.resize(rail.size() - 2);
        json.String("rail", rail);
    } else {
        json.Null("rail");
    }
    return json.Text();
}

int RunDecodeCommand(const std::vector<std::string>& args, ToolIo& io) {
    ParsedArgs parsed;
    int customerCode = 1;
    if (auto done = StartTagCommand(args, kOptions, "decode", io, parsed, customerCode)) return *done;
    int encoding = tags::kEncodingSixBitText;
    if (parsed.Has("--encoding")) {
        const auto value = ParseIntInRange(parsed.options["--encoding"], 0, 9);
        if (!value || (*value != tags::kEncodingSixBitText && *value != tags::kEncodingHexText &&
                       *value != tags::kEncodingSixBitBytes)) {
            return Fail(io, "bad encoding \"" + parsed.options["--encoding"] + "\" (0, 3 or 4)");
        }
        encoding = *value;
    }
    const bool batch = parsed.Has("--batch");
    if (batch && !parsed.positionals.empty()) return Fail(io, "--batch reads the tags from standard input only");
    if (!batch && parsed.positionals.empty()) return Fail(io, "no tag data given");
    if (!batch && parsed.positionals.size() > 1) {
        return Fail(io, "one tag at a time (" + std::to_string(parsed.positionals.size()) +
                            " arguments; quote a text with blanks, or use --batch)");
    }

    ToolEnvironment env(customerCode);
    const tags::TagDecoder decoder(env.formats, env.diagnostics);
    TagInput input;
    core::DecodedTagRecord tag{};

    if (!batch) {
        if (const platform::Status bad = ParseTagInput(parsed.positionals[0], encoding, input); !bad.ok()) {
            return Fail(io, std::string(bad.message()));
        }
        (void)decoder.DecodeTagData(input.data.data(), tag, encoding, input.length);  // the record holds the kind
        io.out << DecodedTagJson(env.formats, env.diagnostics, tag) << "\n";
        return kExitOk;
    }

    std::string line;
    long lineNumber = 0;
    long badLines = 0;
    try {
        const app::ThrowReadFaults readFaults(io.in);
        while (std::getline(io.in, line)) {
            ++lineNumber;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (const platform::Status bad = ParseTagInput(line, encoding, input); !bad.ok()) {
                ++badLines;
                io.out << JsonObject().Number("line", lineNumber).String("error", std::string(bad.message())).Text()
                       << "\n";
                continue;
            }
            tag = core::DecodedTagRecord{};
            (void)decoder.DecodeTagData(input.data.data(), tag, encoding, input.length);  // the record holds the kind
            io.out << DecodedTagJson(env.formats, env.diagnostics, tag) << "\n";
        }
    } catch (const std::ios_base::failure&) {
        io.out.flush();
        return FailRun(io, "decode", "reading standard input failed after line " + std::to_string(lineNumber));
    }
    io.out.flush();
    if (badLines > 0) {
        return FailRun(io, "decode",
                       std::to_string(badLines) + " of " + std::to_string(lineNumber) + " lines could not be decoded");
    }
    return kExitOk;
}

}  // namespace tool
