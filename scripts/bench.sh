#!/usr/bin/env bash
# Builds and runs the speed and memory benchmarks (aei-bench, Release, in build/bench). Extra arguments go to
# the benchmark program, e.g. scripts/bench.sh --benchmark_filter=Decode --benchmark_min_time=0.05
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
if ! dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q "install ok installed"; then
    echo "Installing: libbenchmark-dev"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq libbenchmark-dev
fi
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAEI_BUILD_BENCH=ON
cmake --build "$build" -j 4 --target aei-bench
"$build/bench/aei-bench" "$@"
