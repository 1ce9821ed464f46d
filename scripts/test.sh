#!/usr/bin/env bash
# Builds the project four times, each in its own build folder, and runs the whole test suite in each: the
# plain optimised build of the programs, the AddressSanitizer + UBSan and ThreadSanitizer builds, and the arm64
# cross-build of everything below the window (its tests under qemu-user).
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
        -DAEI_WERROR=ON "${launcher[@]}" "${@:4}" >/dev/null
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

# The Debian packages, made by scripts/package.sh from the plain build's programs: each is unpacked into a
# temporary root of its own, whose programs must answer --version and whose manual page must be the program's
# --help; aei-tool must not need Qt, aei-reader must; lintian must find no errors.
run_packages() {
    echo "=== packages ==="
    AEI_PACKAGE_BUILD=build/release AEI_JOBS=${jobs} scripts/package.sh >/dev/null
    local version tool reader root status=0
    version=$(sed -n 's/^set(AEI_PROGRAM_VERSION "\(.*\)")$/\1/p' CMakeLists.txt)
    tool=$(ls build/release/aei-tool_"${version}"_*.deb)
    reader=$(ls build/release/aei-reader_"${version}"_*.deb)
    root=$(mktemp -d)
    for deb in "${tool}" "${reader}"; do
        local name
        name=$(dpkg-deb -f "${deb}" Package)
        mkdir "${root}/${name}"
        dpkg-deb -x "${deb}" "${root}/${name}"
        local program="${root}/${name}/usr/bin/${name}"
        local answer
        answer=$("${program}" --version) || true
        if [ "${answer}" != "${name} (Portable AEI Reader) ${version}" ]; then
            echo "${deb}: ${name} --version answered \"${answer}\"" >&2
            status=1
        fi
        if ! zcat "${root}/${name}/usr/share/man/man1/${name}.1.gz" | grep -qF -- "$("${program}" --help | head -1)"; then
            echo "${deb}: the manual page is not the program's --help" >&2
            status=1
        fi
    done
    if dpkg-deb -f "${tool}" Depends | grep -qi qt; then
        echo "${tool}: aei-tool depends on Qt: $(dpkg-deb -f "${tool}" Depends)" >&2
        status=1
    fi
    if ! dpkg-deb -f "${reader}" Depends | grep -q libqt6widgets6; then
        echo "${reader}: aei-reader does not depend on Qt's widgets: $(dpkg-deb -f "${reader}" Depends)" >&2
        status=1
    fi
    rm -rf "${root}"
    lintian --fail-on error "${tool}" "${reader}" || status=1
    [ "${status}" -eq 0 ] || exit 1
    echo "packages: $(basename "${tool}") $(basename "${reader}")"
}

# The arm64 cross-build of the libraries below the window and aei-tool, their tests under qemu-user and the arm64
# aei-tool package (scripts/test-arm64.sh): the handhelds' processor, where char is unsigned.
run_arm64() {
    AEI_JOBS=${jobs} scripts/test-arm64.sh
}

# AEI_BUILDS picks some of the steps ("release asan", say) for a quicker run while working; "packages" needs
# "release" before it.
for step in ${AEI_BUILDS:-release thread-safety packages asan tsan arm64}; do
    case ${step} in
        release) run_release ;;
        thread-safety) run_thread_safety ;;
        packages) run_packages ;;
        asan) run_asan ;;
        tsan) run_tsan ;;
        arm64) run_arm64 ;;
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
