#pragma once

#include <string>
#include <vector>

#include "app/tool/tool.h"
#include "core/records/decoded_tag_record.h"
#include "tags/tag_format.h"

namespace tool {

inline constexpr char kDecodeUsage[] =
    "  decode [--customer-code N] [--encoding 0|3|4] [--] DATA\n"
    "      Decodes one tag and prints it as one JSON object. DATA is six-bit text (encoding 0, the\n"
    "      default: 1 to 20 characters, shorter text padded with blanks), 32-character hex text (3), or\n"
    "      the data bytes as hex digits, two per byte (4). The customer code (default 1) selects the\n"
    "      site formats. Give \"--\" before a DATA that begins with \"--\".\n"
    "  decode --batch [--customer-code N] [--encoding 0|3|4]\n"
    "      Decodes one DATA per line of standard input (a trailing CR is dropped) and prints one JSON\n"
    "      object per line; a bad line gives an object with an \"error\" key and exit status 2 at the end.";

int RunDecodeCommand(const std::vector<std::string>& args, ToolIo& io);

// The schema number of the decoded tag's JSON (docs/JSON.md); a change of a key's meaning raises it.
inline constexpr int kDecodeJsonSchema = 1;

// The JSON object of a decoded tag (docs/JSON.md): schema, kind, kindName, valid, frameNumber, formatCode,
// equipmentGroup, format (null for kinds 200-203), vehicleId (null for kinds 200-203), fieldCount,
// fieldNames, fieldText (all 20 texts), fields (name to text) and rail (the "RAIL" line without its line end,
// or null for kinds 200-203).
std::string DecodedTagJson(const tags::TagFormatTable& formats, core::Diagnostics& diagnostics,
                           const core::DecodedTagRecord& tag);

}  // namespace tool
