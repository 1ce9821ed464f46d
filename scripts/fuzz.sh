#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (AddressSanitizer + UBSan) in build/fuzz, then runs each
# one from its seed corpus for a while.
#
#   scripts/fuzz.sh [SECONDS] [HARNESS...]     default: 300 seconds each, every harness
#
# Inputs that reach new code are kept in build/fuzz/corpus/HARNESS (later runs go on from them); an input that
# crashes a harness or makes it hang is left in build/fuzz/crashes/HARNESS and the script fails. Rerun one
# with build/fuzz/fuzz/HARNESS FILE. AEI_JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    harnesses=(fuzz_tag_decoder fuzz_option_file fuzz_railcar_file fuzz_yard_files fuzz_serial_file
               fuzz_setup_import fuzz_script)
fi
scripts/install-deps.sh clang libclang-rt-dev

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Only the harnesses and the libraries they link are built.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAEI_SANITIZE=fuzzer \
    -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build build/fuzz -j "${AEI_JOBS:-$(nproc)}" --target aei_fuzzers

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/fuzz/logs
for harness in "${harnesses[@]}"; do
    corpus=build/fuzz/corpus/${harness}
    crashes=build/fuzz/crashes/${harness}
    log=build/fuzz/logs/${harness}.log
    mkdir -p "${corpus}" "${crashes}"
    # The longest seed sets the longest input (a whole data file) unless told here: room for some dozens of
    # vehicles, serial records or yards. An input that takes 10 s is a hang.
    maxLen=()
    case ${harness} in
        fuzz_railcar_file | fuzz_serial_file) maxLen=(-max_len=65536) ;;
        fuzz_yard_files) maxLen=(-max_len=262144) ;;
    esac
    if build/fuzz/fuzz/"${harness}" "${maxLen[@]}" -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="${crashes}/" -print_final_stats=1 "${corpus}" "fuzz/corpus/${harness}" >"${log}" 2>&1; then
        echo "${harness}: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "${log}" || echo done)"
    else
        tail -60 "${log}" >&2
        echo "fuzz.sh: ${harness} failed; the input is in ${crashes}, the whole output in ${log}" >&2
        exit 1
    fi
done
