#!/usr/bin/env bash
# Configures the main build folder build/ (the program and the tests).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
app=OFF
[ -f "$here/app/CMakeLists.txt" ] && app=ON
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEX_APP=$app -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" >/dev/null
