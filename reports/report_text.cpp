#include "reports/report_text.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/queues/message_file.h"
#include "core/tables/rail_vehicles.h"
#include "platform/files.h"

namespace reports {

std::string Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring the text uses up an argument list, so it is done on a copy and the original is
    // kept for the real printing.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // An empty result and a formatting error, which gives a negative length, both return an empty
    // string.
    if (length > 0) {
        // vsnprintf also writes a closing zero: a text of 3 characters needs 4 bytes, and the
        // second resize drops the zero again.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

std::string FixedText(std::string_view text, int width, bool upperCase) {
    // The width must not be negative, since the cast would turn it into a huge size.
    std::string field(text.substr(0, static_cast<std::size_t>(width)));
    if (upperCase) {
        for (char& c : field) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    field.resize(static_cast<std::size_t>(width), ' ');
    return field;
}

std::string FirstChars(const std::string& printed, int width) {
    return printed.substr(0, static_cast<std::size_t>(width));
}

long long NumberOfText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    long long value = 0;
    // The digit limit is reached before the value can leave the range of long long. Leading zeros
    // count towards it; "  0123A" gives 123.
    for (int digits = 0; i < text.size() && digits < 18 && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

platform::LocalTime TimeOfRecord(std::uint32_t recordTime) {
    return platform::LocalTimeFromSeconds(static_cast<std::int64_t>(recordTime));
}

std::string DateTimeWithSeconds(const platform::LocalTime& t) {
    return Printf("%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute, t.second);
}

std::string DateTimeMinutes(const platform::LocalTime& t) {
    return Printf("%02d/%02d/%04d %02d:%02d", t.month, t.day, t.year, t.hour, t.minute);
}

std::vector<int> TrackVehicles(const core::TrackTables& tracks, const core::RailVehicles& vehicles,
                               core::Diagnostics& diagnostics, int track, std::string_view operation) {
    std::vector<int> list;
    // One flag per table entry, so the walk ends after at most kRailVehicleCount steps even when
    // the links form a ring.
    std::vector<bool> passed(core::kRailVehicleCount, false);
    const auto table = vehicles.RailCarTable();
    int index = tracks.GetTrackStatus(track).firstVehicle;
    while (index != -1) {
        // The range tests must stay in front of the flag lookup, which would otherwise index
        // outside the vector.
        if (index < 0 || index >= core::kRailVehicleCount || passed[static_cast<std::size_t>(index)]) {
            diagnostics.DataTrap("Track list error - " + std::string(operation), track, index);
            break;
        }
        passed[static_cast<std::size_t>(index)] = true;
        list.push_back(index);
        index = table[static_cast<std::size_t>(index)].nextOnTrack;
    }
    return list;
}

std::string SpotNameOf(const core::SpotCodeRecord& spots, int spot) {
    if (spot < 0 || spot >= core::kSpotCount) return {};
    return std::string(core::TextOf(spots.names[spot]));
}

bool IsPlainReportName(std::string_view name) { return core::IsPlainMessageFileName(name); }

platform::Status ReplaceReportFile(const std::string& path, std::string_view image) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (!platform::WriteFileAtomically(path, image))
        return platform::Status::IoError("could not write \"" + path + "\"");
    return platform::Status::Ok();
}

}  // namespace reports
