#include "tools/vehicle_reader_simulator.h"

#include <algorithm>
#include <array>

namespace tools {

namespace {

constexpr char kPoll = 0x05;
constexpr std::size_t kMostCommandBytes = 1000;
constexpr std::size_t kTagTextLength = 20;

// The commands a vehicle reader of this kind knows (beyond "#505", "#63" and the parameterised ones).
constexpr std::array<std::string_view, 14> kPlainCommands = {
    "#01", "#00", "#613", "#452", "#302", "#311", "#6170", "#6401", "#621", "#67F", "#442", "#440", "#63", "#505",
};

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Empty text fails, so "#647" with no code after it is not a setting command.
bool AllOf(std::string_view text, std::string_view allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// "#20hh:mm:ss", "#21mm/dd/yy", "#647" + a frequency code, "#644" + two hexadecimal digits.
bool IsSettingCommand(std::string_view command) {
    if (StartsWith(command, "#20") || StartsWith(command, "#21")) {
        // Three characters of prefix and eight of value: "#20" and "12:30:45" make 11. Only the
        // length and the character set are checked.
        return command.size() == 11 && AllOf(command.substr(3), "0123456789:/");
    }
    if (StartsWith(command, "#647")) return AllOf(command.substr(4), "0123456789ABCDEF");
    if (StartsWith(command, "#644")) return command.size() >= 6 && AllOf(command.substr(4), "0123456789ABCDEF");
    return false;
}

}  // namespace

std::string TagReportLine(std::string_view tagText, std::string_view readTime, std::string_view auxValues) {
    std::string line = "#";
    line += tagText;
    line += '&';
    line += readTime;
    line += '%';
    line += auxValues;
    line += "\r\n";
    return line;
}

ReaderSimulator::ReaderSimulator(ReaderSimulatorOptions options) : options_(std::move(options)) {
    // Initial lines take the same path as later ones, so they get the same dressing and line end.
    // The copy in the options is then dropped, leaving tagLines_ as the one buffer.
    for (const std::string& line : options_.tagLines) AddTagLine(line);
    options_.tagLines.clear();
}

void ReaderSimulator::AddTagLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    std::string report;
    if (line.size() == kTagTextLength && line.front() != '#') {
        report = TagReportLine(line, "2025-03-21 09:05:03.000", "0-0-00-0");
    } else {
        report = std::string(line) + "\r\n";
    }
    platform::MutexLock lock(mutex_);
    tagLines_.push_back(std::move(report));
}

void ReaderSimulator::SetSilent(bool silent) {
    platform::MutexLock lock(mutex_);
    options_.silent = silent;
}

void ReaderSimulator::SetErrorAfter(int commands) {
    platform::MutexLock lock(mutex_);
    options_.errorAfter = commands;
}

void ReaderSimulator::OverrideReply(std::string command, std::string reply) {
    platform::MutexLock lock(mutex_);
    overrides_.emplace_back(std::move(command), std::move(reply));
}

std::vector<std::string> ReaderSimulator::Commands() const {
    platform::MutexLock lock(mutex_);
    return commands_;
}

std::size_t ReaderSimulator::TagLinesWaiting() const {
    platform::MutexLock lock(mutex_);
    return tagLines_.size();
}

std::string ReaderSimulator::Receive(std::span<const std::uint8_t> bytes) {
    platform::MutexLock lock(mutex_);
    std::string replies;
    for (const std::uint8_t byte : bytes) {
        const char c = static_cast<char>(byte);
        if (c == kPoll && partial_.empty()) {
            commands_.emplace_back(1, kPoll);
            replies += Answer(commands_.back());
            continue;
        }
        partial_ += c;
        if (partial_.size() >= 2 && partial_.compare(partial_.size() - 2, 2, "\r\n") == 0) {
            commands_.push_back(partial_.substr(0, partial_.size() - 2));
            partial_.clear();
            replies += Answer(commands_.back());
        } else if (partial_.size() > kMostCommandBytes) {
            partial_.clear();  // no command is this long: noise on the line
        }
    }
    return replies;
}

// The order of the checks matters: silence beats the error count, which beats overrides. A poll
// settled by one of these takes no tag line, so the line still waits for a later poll.
std::string ReaderSimulator::Answer(const std::string& command) {
    if (options_.silent) return {};
    if (options_.errorAfter >= 0 && static_cast<int>(commands_.size()) > options_.errorAfter) return "#Error\r\n";
    for (auto it = overrides_.rbegin(); it != overrides_.rend(); ++it) {
        if (it->first == command) return it->second;
    }
    if (command.size() == 1 && command[0] == kPoll) {
        if (tagLines_.empty()) return "#Done\r\n";
        std::string reply = std::move(tagLines_.front());
        tagLines_.pop_front();
        return reply + "#Done\r\n";
    }
    if (command == "#505") {
        return "#Model " + options_.model + " Ver " + options_.version + " SN " + options_.serial + "\r\n";
    }
    if (command == "#63") return "#Copy\r\n";
    const bool known = std::find(kPlainCommands.begin(), kPlainCommands.end(), command) != kPlainCommands.end();
    return known || IsSettingCommand(command) ? "#Done\r\n" : "#Error\r\n";
}

}  // namespace tools
