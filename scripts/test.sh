#!/usr/bin/env bash
# Builds the project three times, each in its own build folder, and runs the whole test suite in each: the
# plain optimised build of the programs, and the AddressSanitizer + UBSan and ThreadSanitizer builds.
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

# configure NAME SANITIZE TYPE [CMAKE_OPTIONS...]
configure() {
    local name=$1 sanitize=$2 type=$3
    cmake -S . -B "build/${name}" -G Ninja -DCMAKE_BUILD_TYPE="${type}" -DAEI_SANITIZE="${sanitize}" \
        "${launcher[@]}" "${@:4}" >/dev/null
}

build() {
    local name=$1 sanitize=$2 type=$3
    echo "=== build ${name} ==="
    configure "${name}" "${sanitize}" "${type}" -DAEI_UNITY=ON
    cmake --build "build/${name}" -j "${jobs}"
}

run_tests() {
    local name=$1
    echo "=== test ${name} ==="
    ctest --test-dir "build/${name}" --output-on-failure -j "${testJobs}"
}

# The plain build: the shipped programs optimised as shipped, with every warning an error, and every test over
# them. Optimised code runs into timings the sanitizer builds never reach, and some tests only a build without
# a sanitizer can run (a sanitizer's allocator aborts where the programs must report running out of memory).
run_release() {
    build release "" Release
    run_tests release
}

# The ASan + UBSan build; its line tables show what the unity batches of the product's libraries join
# (the same batches in every build): no two file-local functions of one name from two files of a batch.
run_asan() {
    build asan address Debug
    echo "=== unity batch check ==="
    scripts/unity_symbol_check.py build/asan
    run_tests asan
}

# The thread checker's build (the product's code optimised at -O1).
run_tsan() {
    build tsan thread RelWithDebInfo
    run_tests tsan
}

# The lock rules written on the members (platform/mutex.h) checked by clang's thread-safety analysis, a compile
# of syntax only with the plain build's options (a few seconds). Its folder is only configured, never built:
# the pass takes each source's own compile command, which build/release's unity batches stand in for.
run_thread_safety() {
    echo "=== thread-safety ==="
    configure thread-safety "" Release -DAEI_UNITY=OFF
    AEI_JOBS=${jobs} scripts/thread-safety.sh build/thread-safety
}

# AEI_BUILDS picks some of the steps ("release asan", say) for a quicker run while working.
for step in ${AEI_BUILDS:-release thread-safety asan tsan}; do
    case ${step} in
        release) run_release ;;
        thread-safety) run_thread_safety ;;
        asan) run_asan ;;
        tsan) run_tsan ;;
        *) echo "unknown step ${step}" >&2; exit 2 ;;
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
