#!/usr/bin/env bash
# Installs the Debian packages a build needs, when some are missing.
#   scripts/deps.sh run    compiler, CMake, GoogleTest, libpcap, LZ4, zlib, Qt (when the window is built)
#   scripts/deps.sh test   the same, plus clang with its sanitizer and fuzzer runtime, and
#                          dpkg-dev and lintian for the Debian package's test
set -euo pipefail
profile=${1:-run}
here=$(cd "$(dirname "$0")/.." && pwd)

pkgs=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpcap-dev liblz4-dev zlib1g-dev)
if [ -f "$here/app/CMakeLists.txt" ]; then
  pkgs+=(qt6-base-dev)
fi
if [ "$profile" = test ]; then
  pkgs+=(clang libclang-rt-dev dpkg-dev lintian)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
