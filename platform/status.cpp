#include "platform/status.h"

namespace platform {

namespace {

std::string_view KindText(Status::Code code) {
    switch (code) {
        case Status::Code::kOk:
            return "OK";
        case Status::Code::kNotFound:
            return "Not found";
        case Status::Code::kInvalidArgument:
            return "Invalid argument";
        case Status::Code::kIoError:
            return "IO error";
        case Status::Code::kRefused:
            return "Refused";
        case Status::Code::kCorruption:
            return "Corruption";
    }
    return "Unknown";
}

}  // namespace

std::string Status::ToString() const {
    std::string text(KindText(code()));
    if (ok()) return text;
    text += ": ";
    text += message();
    return text;
}

}  // namespace platform
