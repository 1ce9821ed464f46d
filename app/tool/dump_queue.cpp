#include "app/tool/dump_queue.h"

#include "core/records/record_layout.h"

namespace tool {

const char* MessageTypeName(int messageType) {
    switch (messageType) {
        case core::kMessageEmail:
            return "email";
        case core::kMessageFtp:
            return "ftp";
        case core::kMessageFtpMaker:
            return "makerFtp";
        case core::kMessageHostFile:
            return "hostFile";
        case core::kMessageOemFtp:
            return "oemFtp";
        case core::kMessageHostTest:
            return "hostTest";
        case core::kMessageBluetoothTag:
            return "bluetoothTag";
        case core::kMessageFtpNoTrack:
            return "ftpNoTrack";
        case core::kMessageFtpSite:
            return "siteFtp";
        case core::kMessageNetworkTag:
            return "networkTag";
        default:
            return "";
    }
}

void WriteOutputMessage(JsonWriter& json, const core::OutputMessage& m, int index, std::uint64_t ticket) {
    json.BeginObject();
    json.Int("index", index);
    json.Int("ticket", static_cast<std::int64_t>(ticket));
    json.Int("messageType", m.messageType);
    json.Text("typeName", MessageTypeName(m.messageType));
    json.Int("transferMode", m.transferMode);
    json.Int("creationTime", m.creationTime);
    json.Text("fileToSend", core::TextOf(m.fileToSend));
    json.Text("sourceFileName", core::TextOf(m.sourceFileName));
    json.Text("bodyFile", core::TextOf(m.bodyFile));
    json.Int("trackIndex", m.trackIndex);
    json.Int("emailKind", m.emailKind);
    json.Int("messageNumber", m.messageNumber);
    json.Int("ftpServerNumber", m.ftpServerNumber);
    json.EndObject();
}

void WriteMessageStatusRecord(JsonWriter& json, const core::MessageStatusRecord& r, int place) {
    json.BeginObject();
    json.Int("place", place);
    json.Int("messageType", r.messageType);
    json.Text("typeName", MessageTypeName(r.messageType));
    json.Int("transferMode", r.transferMode);
    json.Int("creationTime", r.creationTime);
    json.Text("fileToSend", core::TextOf(r.fileToSend));
    json.Text("sourceFileName", core::TextOf(r.sourceFileName));
    json.Int("trackIndex", r.trackIndex);
    json.Int("emailKind", r.emailKind);
    json.Int("sentTime", r.sentTime);
    json.Text("destination", core::TextOf(r.destination));
    json.Int("queueIndex", r.queueIndex);
    json.Flag("deleted", r.deleted == 1);
    json.EndObject();
}

}  // namespace tool
