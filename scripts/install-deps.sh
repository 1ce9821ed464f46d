#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already present; extra package
# names given as arguments (scripts/fuzz.sh asks for clang) are installed with them.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev python3
          qt6-base-dev libgl-dev xvfb xauth fonts-dejavu-core fonts-dejavu-extra
          libssl-dev python3-aiosmtpd
          libcurl4-openssl-dev python3-pyftpdlib python3-openssl
          dpkg-dev lintian)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
