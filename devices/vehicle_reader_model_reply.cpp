/*
 * Pulls the firmware version and serial number out of one reply line by searching for fixed marks.
 * The two searches are independent, so either field can be filled without the other, and a mark
 * that is not found leaves its field unset.
 */
#include "devices/vehicle_reader_model_reply.h"

namespace devices {

namespace {

constexpr std::string_view kVersionMark = " Ver";
constexpr std::size_t kVersionStart = 5;  // " Ver" and one separator character
constexpr std::size_t kVersionWindow = 9;
constexpr std::string_view kSerialMark = " SN";

// The number its leading digits give (0 when none), as the reader's firmware writes them.
int LeadingNumber(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        // Tested before the multiplication, so the result is at most 1000009 and still fits an int
        // after the caller's factor of 100.
        if (value > 100000) break;  // no version has such numbers; keeps the sum in range
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

ModelReply ParseModelReply(std::string_view line) {
    ModelReply reply;
    if (const std::size_t mark = line.find(kVersionMark); mark != std::string_view::npos) {
        const std::size_t start = mark + kVersionStart;
        // Must come before the substr below, which throws when its start lies past the end of the
        // line.
        if (start + kVersionWindow > line.size()) {
            reply.version = std::string();
            reply.versionCutShort = true;
        } else {
            const std::string_view window = line.substr(start, kVersionWindow);
            // The blank must fall inside the window, so a version has at most eight characters.
            if (const std::size_t blank = window.find(' '); blank != std::string_view::npos) {
                const std::string_view version = window.substr(0, blank);
                reply.version = std::string(version);
                if (const std::size_t point = version.find('.'); point != std::string_view::npos) {
                    // "2.10b" gives 2 * 100 + 10 = 210, but "1.5" gives 105, not 150.
                    reply.versionNumber =
                        LeadingNumber(version.substr(0, point)) * 100 + LeadingNumber(version.substr(point + 1, 2));
                }
            }
        }
    }
    if (const std::size_t mark = line.find(kSerialMark); mark != std::string_view::npos) {
        reply.serial = std::string(line.substr(mark + 1));
    }
    return reply;
}

}  // namespace devices
