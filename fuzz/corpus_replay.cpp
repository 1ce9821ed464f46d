// A harness outside libFuzzer, for the test build: every input file of the folders given, then a fixed number
// of variations of them made with a seeded generator (bytes changed, inserted or dropped, the input cut
// short, two inputs joined), so that each run of the tests feeds the harness the same few thousand inputs
// under the address and undefined-behaviour sanitizers. The real fuzzing, which keeps what reaches new code,
// is scripts/fuzz.sh. A fault ends the program (the harness traps, a sanitizer aborts): the test fails.
//
//   HARNESS_replay [--variations N] FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

void Run(const Input& input) {
    // A copy of exactly the input's size, so that a read past its end is caught.
    const auto bytes = std::make_unique<std::uint8_t[]>(input.empty() ? 1 : input.size());
    std::copy(input.begin(), input.end(), bytes.get());
    (void)LLVMFuzzerTestOneInput(bytes.get(), input.size());
}

Input Vary(const std::vector<Input>& seeds, std::mt19937& random) {
    Input input = seeds[random() % seeds.size()];
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
        const std::size_t at = input.empty() ? 0 : random() % input.size();
        switch (random() % 6) {
            case 0:
            case 1:
                if (!input.empty()) input[at] = static_cast<std::uint8_t>(random());
                break;
            case 2:
                if (!input.empty()) input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            case 3:
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
                break;
            case 4:
                if (!input.empty()) input.resize(at);
                break;
            default: {
                const Input& other = seeds[random() % seeds.size()];
                if (other.empty()) break;
                const std::size_t from = random() % other.size();
                input.resize(at);
                input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                break;
            }
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    long variations = 2000;
    std::vector<Input> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--variations" && i + 1 < argc) {
            variations = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(arg), error)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (error) {
            std::fprintf(stderr, "cannot read the folder %s: %s\n", argv[i], error.message().c_str());
            return 2;
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 2;
    }
    for (const Input& seed : seeds) Run(seed);
    std::mt19937 random(20261223);
    for (long i = 0; i < variations; ++i) Run(Vary(seeds, random));
    std::printf("%zu inputs and %ld variations\n", seeds.size(), variations);
    return 0;
}
