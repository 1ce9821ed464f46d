#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already present; extra package
# names given as arguments (scripts/fuzz.sh asks for clang) are installed with them. What apt and dpkg print
# goes to a log file (AEI_SETUP_LOG, build/logs/install-deps.log unless told); the terminal gets one line per
# step, and the log's path when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev python3
          qt6-base-dev libgl-dev xvfb xauth fonts-dejavu-core fonts-dejavu-extra
          libssl-dev python3-aiosmtpd
          libcurl4-openssl-dev python3-pyftpdlib python3-openssl
          dpkg-dev lintian
          libsqlite3-dev libpq-dev postgresql postgresql-common libcpp-httplib-dev
          chromium chromium-driver python3-selenium)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

log=${AEI_SETUP_LOG:-build/logs/install-deps.log}
mkdir -p "$(dirname "${log}")"
: >"${log}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# step TEXT COMMAND...: one line on the terminal, the command's output in the log.
step() {
    local text=$1
    shift
    printf '%s ... ' "${text}"
    if "$@" >>"${log}" 2>&1; then
        echo "done"
    else
        echo "failed"
        echo "install-deps: \"${text}\" failed; what apt and dpkg said is in ${log}" >&2
        exit 1
    fi
}

# Packages of another architecture (the arm64 cross-build's libraries) need it added to dpkg first.
for p in "${missing[@]}"; do
    case $p in
        *:*)
            arch=${p##*:}
            if ! dpkg --print-foreign-architectures | grep -qx "${arch}" && [ "${arch}" != "$(dpkg --print-architecture)" ]; then
                step "Adding the architecture ${arch}" $SUDO dpkg --add-architecture "${arch}"
            fi
            ;;
    esac
done
step "Updating the package lists" $SUDO apt-get update
step "Installing ${missing[*]}" env DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
