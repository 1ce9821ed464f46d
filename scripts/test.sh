#!/usr/bin/env bash
# Builds the project three times (plain, AddressSanitizer + UBSan, ThreadSanitizer), each in its own
# build folder, and runs the whole test suite in each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

run_build() {
    local name=$1 sanitize=$2 type=$3
    echo "=== build ${name} ==="
    cmake -S . -B "build/${name}" -G Ninja -DCMAKE_BUILD_TYPE="${type}" -DAEI_SANITIZE="${sanitize}" >/dev/null
    cmake --build "build/${name}" -j "${jobs}"
    echo "=== test ${name} ==="
    ctest --test-dir "build/${name}" --output-on-failure -j "${jobs}"
}

run_build release "" Release
run_build asan address Debug
run_build tsan thread RelWithDebInfo
