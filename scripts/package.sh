#!/usr/bin/env bash
# Builds the Debian packages of the two programs: aei-tool_VERSION_ARCH.deb (no Qt at run time) and
# aei-reader_VERSION_ARCH.deb, in an optimised build of the programs alone (build/package, without the tests,
# so GoogleTest is not needed), and prints their paths. AEI_PACKAGE_BUILD names another build folder; one that
# is configured already (the test command's build/release) is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${AEI_PACKAGE_BUILD:-build/package}
jobs=${AEI_JOBS:-$(nproc)}
if [ ! -f "${build}/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "${build}" -j "${jobs}" --target aei-tool aei-reader aei-tool_man aei-reader_man aei_changelog
rm -f "${build}"/*.deb
(cd "${build}" && cpack -G DEB >/dev/null)
ls "${build}"/*.deb
