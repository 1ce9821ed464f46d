#!/usr/bin/env bash
# Builds the project three times, each in its own build folder: the plain optimised build of the programs,
# and the AddressSanitizer + UBSan and ThreadSanitizer builds, which run the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${AEI_JOBS:-$(nproc)}
# Many tests spend their time waiting on a peer or a child process; on a small machine twice as many of them as
# cores keep the cores busy.
testJobs=${jobs}
[ "${jobs}" -ge 4 ] || testJobs=$((jobs * 2))
# A compiler cache, when the machine has one, makes rebuilds cheap; the build does not need it.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The cache takes a compile that uses a precompiled header only when told that the header's macros and time
# stamps are the build's own business.
export CCACHE_SLOPPINESS=pch_defines,time_macros
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

configure() {
    local name=$1 sanitize=$2 type=$3
    cmake -S . -B "build/${name}" -G Ninja -DCMAKE_BUILD_TYPE="${type}" -DAEI_SANITIZE="${sanitize}" \
        "${launcher[@]}" >/dev/null
}

run_build() {
    local name=$1 sanitize=$2 type=$3
    echo "=== build ${name} ==="
    configure "${name}" "${sanitize}" "${type}"
    cmake --build "build/${name}" -j "${jobs}"
    echo "=== test ${name} ==="
    ctest --test-dir "build/${name}" --output-on-failure -j "${testJobs}"
}

# The plain build makes the shipped programs, optimised, with every warning an error, and runs the tests that
# only a build without a sanitizer can run: a sanitizer's allocator aborts where the programs must report
# running out of memory. Every other test runs in the two sanitizer builds (the thread checker's optimised).
run_release() {
    echo "=== build release ==="
    configure release "" Release
    cmake --build build/release -j "${jobs}" --target aei-reader aei-tool reader_cli_test tool_binary_test
    echo "=== test release ==="
    ctest --test-dir build/release --output-on-failure -j "${jobs}" --no-tests=error -R RunningOutOfMemory
}

# The lock rules written on the members (platform/mutex.h) checked by clang's thread-safety analysis, a compile
# of syntax only with the plain build's compile commands (a few seconds).
run_thread_safety() {
    echo "=== thread-safety ==="
    configure release "" Release
    AEI_JOBS=${jobs} scripts/thread-safety.sh build/release
}

# AEI_BUILDS picks some of the steps ("release asan", say) for a quicker run while working.
for build in ${AEI_BUILDS:-release thread-safety asan tsan}; do
    case ${build} in
        release) run_release ;;
        thread-safety) run_thread_safety ;;
        asan) run_build asan address Debug ;;
        tsan) run_build tsan thread RelWithDebInfo ;;
        *) echo "unknown build ${build}" >&2; exit 2 ;;
    esac
done

# The ASan build's tests feed every fuzz harness its corpus and a fixed set of variations of it. libFuzzer runs of
# the harnesses (clang, installed for them) on top, AEI_FUZZ_SECONDS seconds each, when asked for; longer runs:
# scripts/fuzz.sh.
fuzzSeconds=${AEI_FUZZ_SECONDS:-0}
if [ "${fuzzSeconds}" -gt 0 ]; then
    echo "=== fuzz (${fuzzSeconds} s each) ==="
    AEI_JOBS=${jobs} scripts/fuzz.sh "${fuzzSeconds}"
fi
