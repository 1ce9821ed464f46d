#include "app/reader/tag_walk.h"

#include <fstream>
#include <iterator>

#include "app/reader/script_tokenizer.h"
#include "app/reader/tag_argument.h"
#include "platform/simulated_rfid.h"

namespace app {

namespace {

constexpr std::uintmax_t kLargestWalkFile = 1024 * 1024;

}  // namespace

std::optional<TagWalk> TagWalk::Parse(std::string_view text, std::string& error) {
    TagWalk walk;
    int number = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        ++number;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<ScriptToken> words;
        // The tokenizer skips blank and comment lines as a script's.
        if (const platform::Status fault = TokenizeScriptLine(line, words); !fault.ok()) {
            error = "line " + std::to_string(number) + ": " + std::string(fault.message());
            return std::nullopt;
        }
        if (words.empty()) continue;
        Group group;
        for (const ScriptToken& word : words) {
            std::vector<std::uint8_t> bytes;
            if (const platform::Status fault = ParseTagArgument(word, bytes); !fault.ok()) {
                error = "line " + std::to_string(number) + ": " + std::string(fault.message());
                return std::nullopt;
            }
            group.push_back(std::move(bytes));
        }
        walk.groups_.push_back(std::move(group));
    }
    return walk;
}

std::optional<TagWalk> TagWalk::Load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "\"" + file.string() + "\" is not a file";
        return std::nullopt;
    }
    if (std::filesystem::file_size(file, ec) > kLargestWalkFile || ec) {
        error = "\"" + file.string() + "\" is larger than 1 MiB";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = "cannot read \"" + file.string() + "\"";
        return std::nullopt;
    }
    std::string fault;
    auto walk = Parse(text, fault);
    if (!walk) error = "\"" + file.string() + "\" " + fault;
    return walk;
}

TagWalk::Group TagWalk::Next() {
    if (next_ >= groups_.size()) return {};
    return groups_[next_++];
}

void TagWalkInputs::TriggerDown() {
    rfid_.ClearTags();
    rfid_.PresentTags(walk_.Next());
    inputs_.TriggerDown();
}

}  // namespace app
