// The script language and the reader's command line: each line of the input is split into words, and every
// word goes through each of the language's number, time and tag parsers; the lines together are also read
// as a command line, one argument a line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/reader/command_line.h"
#include "app/reader/local_time_text.h"
#include "app/reader/script_numbers.h"
#include "app/reader/script_tokenizer.h"
#include "app/reader/tag_argument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        args.emplace_back(line);
        std::vector<app::ScriptToken> words;
        if (app::TokenizeScriptLine(line, words).ok()) {
            std::string joined;
            for (const app::ScriptToken& word : words) {
                (void)app::ParseScriptSeconds(word.text);
                (void)app::ParseScriptInt(word.text);
                std::vector<std::uint8_t> bytes;
                (void)app::ParseTagArgument(word, bytes);
                if (bytes.size() > app::kMaxReaderTagBytes) __builtin_trap();
                if (!joined.empty()) joined += ' ';
                joined += word.text;
            }
            (void)app::ParseLocalTime(joined);
        }
        start = end + 1;
    }
    app::CommandLine commandLine;
    (void)app::ParseCommandLine(args, commandLine);  // only that it returns on any input
    return 0;
}
