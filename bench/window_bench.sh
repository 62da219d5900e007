#!/bin/bash
# The window against the command line on one large text trace or capture: the time until
# the "Parsed" page is shown and the peak memory, each as a ratio to
# `pexiton decode -o /dev/null` on the same trace. Also times scrolling the
# page to its end and back.
#
#   bench/window_bench.sh [PEXITON_BINARY] [SIZE_MB] [PROTOCOL]
#   bench/window_bench.sh [PEXITON_BINARY] --capture PACKETS [dnp3|iec104]
#
# With --capture the trace is a generated capture of PACKETS packets (the
# generator bench/pexiton_gencap beside the binary, a build with -DPEX_BENCH=ON).
#
# The binary must be built with -DPEX_APP=ON. The window runs on the offscreen
# platform with PEXITON_BENCH=1, which makes it report and end once the page is shown.
set -euo pipefail

BIN=${1:-build/pexiton}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if [ "${2:-}" = --capture ]; then
  PACKETS=${3:?--capture needs a packet count}
  KIND=${4:-dnp3}
  case $KIND in
    dnp3) PROTOCOL=DNP3 ;;
    iec104) PROTOCOL=IEC104 ;;
    *) echo "window_bench: no generator for $KIND" >&2; exit 2 ;;
  esac
  TRACE=$WORK/trace.pcap
  "$(dirname "$BIN")/bench/pexiton_gencap" "$KIND" "$PACKETS" "$TRACE"
  echo "capture: $(du -m "$TRACE" | cut -f1) MB, $PACKETS packets, protocol $PROTOCOL"
else
SIZE_MB=${2:-200}
PROTOCOL=${3:-HEX}
TRACE=$WORK/trace.txt

# A master polling three outstations with times of day, a comment now and then,
# and a line of noise: about 120 bytes a poll.
python3 - "$TRACE" "$SIZE_MB" <<'PY'
import sys
path, mb = sys.argv[1], int(sys.argv[2])
target = mb * 1024 * 1024
with open(path, "w") as f:
    size, n = 0, 0
    while size < target:
        ms = n * 250
        t = "%02d:%02d:%02d.%03d" % ((ms // 3600000) % 24, (ms // 60000) % 60, (ms // 1000) % 60, ms % 1000)
        rtu = n % 3 + 1
        block = (t + "\n"
                 + "Q: %02X 03 00 00 00 0A C5 CD\n" % rtu
                 + "R: %02X 03 14 " % rtu + " ".join("%02X" % ((n + k) & 0xFF) for k in range(20)) + " 41 42\n")
        if n % 50 == 0:
            block += "X: 55 AA   line noise\n"
        if n % 97 == 0:
            block += "poll cycle %d\n" % n
        f.write(block)
        size += len(block)
        n += 1
PY
echo "trace: $(du -m "$TRACE" | cut -f1) MB, $(wc -l < "$TRACE") lines, protocol $PROTOCOL"
fi

# Command line
/usr/bin/time -f "%e %M" -o "$WORK/cli.time" "$BIN" decode -p "$PROTOCOL" --no-settings -o /dev/null "$TRACE"
read -r cli_s cli_kb < "$WORK/cli.time"

# Window (About box already accepted, settings in a folder of its own)
mkdir -p "$WORK/appdata/Daxmoor"
printf '[Customer]\nAcceptTermsCB.Checked=True\n' > "$WORK/appdata/Daxmoor/pexiton.ini"
APPDATA=$WORK/appdata PEXITON_BENCH=1 QT_QPA_PLATFORM=offscreen \
  /usr/bin/time -f "%e %M" -o "$WORK/win.time" "$BIN" /P "$PROTOCOL" "$TRACE" 2> "$WORK/win.err"
read -r win_s win_kb < "$WORK/win.time"
report=$(grep '^shown_ms=' "$WORK/win.err")
shown_ms=$(sed 's/.*shown_ms=\([0-9]*\).*/\1/' <<< "$report")

echo "command line: ${cli_s} s, peak ${cli_kb} kB"
echo "window:       page shown after ${shown_ms} ms (${win_s} s to exit), peak ${win_kb} kB"
echo "window:       $report"
python3 - "$cli_s" "$cli_kb" "$shown_ms" "$win_kb" <<'PY'
import sys
cli_s, cli_kb, shown_ms, win_kb = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
print("ratio time until shown / command line: %.2f" % (shown_ms / 1000.0 / cli_s))
print("ratio peak memory window / command line: %.2f" % (win_kb / cli_kb))
PY
