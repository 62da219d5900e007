#!/usr/bin/env bash
# Builds pexiton if needed and runs it with the given arguments.
# Without arguments it decodes the bundled example trace.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh" run
"$here/scripts/configure.sh"
ninja -C "$here/build" pexiton >/dev/null
if [ $# -eq 0 ]; then
  set -- decode -p hex --no-settings "$here/examples/hex-dump.txt"
fi
exec "$here/build/pexiton" "$@"
