#!/usr/bin/env bash
# The arm64 build: rugged Linux handhelds mostly have arm64 processors, where char is unsigned and struct layout
# and alignment may differ. Cross-compiles the libraries below the window and aei-tool with Debian's cross
# compiler (g++-aarch64-linux-gnu, the arm64 libraries through multiarch), runs their tests under qemu-user,
# and builds the arm64 aei-tool package (build/arm64/aei-tool_VERSION_arm64.deb), which lintian checks and whose
# unpacked aei-tool must answer --version. The last step of scripts/test.sh; alone, AEI_ARM64_BUILD names the
# build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-aarch64-linux-gnu qemu-user libssl-dev:arm64 libcurl4-openssl-dev:arm64 \
    libgtest-dev:arm64 libgmock-dev:arm64 libstdc++6:arm64
jobs=${AEI_JOBS:-$(nproc)}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
build=${AEI_ARM64_BUILD:-build/arm64}

echo "=== build arm64 ==="
cmake -S . -B "${build}" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
    -DAEI_WINDOW=OFF -DAEI_OFFICE=OFF -DAEI_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "${build}" -j "${jobs}"
echo "=== test arm64 (qemu-user) ==="
# The tests wait on peers and child processes as much as they compute; twice as many as cores keep them busy.
# Two tests start a helper program of their own (an arm64 program too): qemu-user runs only the program it was
# given, so that start needs the kernel to hand arm64 programs to qemu (binfmt_misc, qemu-user-binfmt). Where
# the kernel cannot (a container without binfmt_misc), those two are left out and named.
skip=()
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]; then
    skip=(-E '^(InterruptedSaveTest|JournalKillTest)\.')
    echo "without binfmt_misc for arm64: InterruptedSaveTest and JournalKillTest are left out"
fi
ctest --test-dir "${build}" --output-on-failure -j $((jobs * 2)) "${skip[@]}"

echo "=== package arm64 ==="
rm -f "${build}"/*.deb
(cd "${build}" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^set(AEI_PROGRAM_VERSION "\(.*\)")$/\1/p' CMakeLists.txt)
deb="${build}/aei-tool_${version}_arm64.deb"
root=$(mktemp -d)
trap 'rm -rf "${root}"' EXIT
dpkg-deb -x "${deb}" "${root}"
answer=$(qemu-aarch64 "${root}/usr/bin/aei-tool" --version)
[ "${answer}" = "aei-tool (Portable AEI Reader) ${version}" ] || { echo "${deb}: --version answered \"${answer}\"" >&2; exit 1; }
[ "$(dpkg-deb -f "${deb}" Architecture)" = arm64 ] || { echo "${deb} is not an arm64 package" >&2; exit 1; }
lintian --fail-on error "${deb}"
echo "arm64 package: ${deb} ($(dpkg-deb -f "${deb}" Depends))"
