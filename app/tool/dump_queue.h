#pragma once

#include "app/tool/dump_json.h"
#include "core/records/output_message.h"

namespace tool {

// The name "aei-tool dump" gives a message type beside its number ("email", "hostFile"), or "" for a number
// that names none.
const char* MessageTypeName(int messageType);

// One entry of the output queue as a JSON object, with its place in the queue and its ticket.
void WriteOutputMessage(JsonWriter& json, const core::OutputMessage& message, int index, std::uint64_t ticket);

// One record of the message history as a JSON object, with its place (0 the newest).
void WriteMessageStatusRecord(JsonWriter& json, const core::MessageStatusRecord& record, int place);

}  // namespace tool
