#!/bin/bash
# pexiton decode against tshark -V on generated captures of 60,000 and 600,000
# packets (Modbus/TCP, DNP3, IEC 104): seconds (best of RUNS) and peak memory
# of each, and the ratio of pexiton's memory at 600,000 packets to its memory
# at 60,000. Both write their text to /dev/null.
#
#   bench/capture_bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds pexiton and bench/pexiton_gencap (a build with -DPEX_BENCH=ON).
# tshark (and GNU time) are installed when missing.
set -euo pipefail

BUILD=${1:-build}
RUNS=${2:-3}
PEX=$BUILD/pexiton
GEN=$BUILD/bench/pexiton_gencap
for bin in "$PEX" "$GEN"; do
  [ -x "$bin" ] || { echo "capture_bench: $bin not found (build with -DPEX_BENCH=ON)" >&2; exit 2; }
done
need=()
command -v tshark >/dev/null || need+=(tshark)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}" >/dev/null
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Seconds and peak resident kB of one run, as "SECONDS KB".
measure() {
  /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/stderr.txt" || {
    echo "capture_bench: failed: $*" >&2; cat "$WORK/stderr.txt" >&2; exit 1; }
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
              /Maximum resident set size/ { kb = $2 }
              END { printf "%.3f %d\n", s, kb }' "$WORK/time.txt"
}

# Best time of RUNS runs; the peak memory of the last (it does not vary).
best() {
  local runs=$1; shift
  local bestS="" kb
  for ((r = 0; r < runs; r++)); do
    read -r s kb < <(measure "$@")
    if [ -z "$bestS" ] || awk -v a="$s" -v b="$bestS" 'BEGIN { exit !(a < b) }'; then bestS=$s; fi
  done
  echo "$bestS $kb"
}

printf "%-8s %8s %8s | %10s %10s | %10s %10s | %8s %8s\n" protocol packets file_MB pex_s pex_MB tshark_s tshark_MB speedup mem_frac
for proto in modbus dnp3 iec104; do
  case $proto in
    modbus) args=(-p modbus --modbus-encoding tcp) ;;
    dnp3) args=(-p dnp3) ;;
    iec104) args=(-p iec104) ;;
  esac
  declare -A pexKb=()
  for packets in 60000 600000; do
    cap=$WORK/$proto-$packets.pcap
    "$GEN" "$proto" "$packets" "$cap"
    mb=$(awk -v b="$(stat -c %s "$cap")" 'BEGIN { printf "%.1f", b / 1048576 }')
    read -r ps pk < <(best "$RUNS" "$PEX" decode --no-settings "${args[@]}" -o /dev/null "$cap")
    read -r ts tk < <(best 1 tshark -V -n -r "$cap")
    pexKb[$packets]=$pk
    printf "%-8s %8d %8s | %10.2f %10.1f | %10.2f %10.1f | %7.1fx %8.3f\n" "$proto" "$packets" "$mb" \
      "$ps" "$(awk -v k="$pk" 'BEGIN { print k / 1024 }')" "$ts" "$(awk -v k="$tk" 'BEGIN { print k / 1024 }')" \
      "$(awk -v a="$ts" -v b="$ps" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
      "$(awk -v a="$pk" -v b="$tk" 'BEGIN { print a / b }')"
    rm -f "$cap"
  done
  printf "%-8s pexiton memory 600k/60k: %.2f\n" "$proto" "$(awk -v a="${pexKb[600000]}" -v b="${pexKb[60000]}" 'BEGIN { print a / b }')"
done
echo "(times: best of $RUNS runs for pexiton, one run for tshark; memory: peak resident set)"
