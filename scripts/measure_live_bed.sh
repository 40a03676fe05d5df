#!/usr/bin/env bash
# Measures the viewer with one live bed through the real programs: a Release Calvora and its
# gateway in a folder of their own, a simulated monitor over Ethernet, CPU time and memory read
# from /proc over 60 seconds. Not part of the tests.
#
#   scripts/measure_live_bed.sh RELEASE_BUILD_DIR [PROTOCOL]
#
# PROTOCOL is monitorsim's: "pm" (default) is a maternal monitor, whose modules put the bed view
# on its layout with the ECG, pleth and respiration sweeps; "0x11" a fetal monitor (CTG chart).
# Runs on the display in $DISPLAY (start one with "Xvfb :97 &" and DISPLAY=:97), or offscreen
# when none is set. Environment: PORT (the gateway's Ethernet port, 5510..5519, default 5517).
# Run one at a time: two viewers on one machine meet on the gateway-to-viewer link.
set -euo pipefail
build=$(realpath "${1:?usage: $0 RELEASE_BUILD_DIR [PROTOCOL]}")
protocol=${2:-pm}
port=${PORT:-5517}
sim="$build/tests/monitorsim"
[ -x "$build/bin/Calvora" ] || { echo "no $build/bin/Calvora" >&2; exit 2; }
[ -x "$sim" ] || sim="$(dirname "$0")/../build/tests/monitorsim"

run=$(mktemp -d /tmp/calvora-measure.XXXXXX)
mkdir -p "$run/prog" "$run/config" "$run/data"
cp -r "$build/bin/." "$run/prog"
cat >"$run/config/Calvora.ini" <<INI
[Ethernet]
nListenPort=$port
[CommPorts]
COM1=$run/no-port
INI
export CALVORA_CONFIG_DIR="$run/config" CALVORA_DATA_DIR="$run/data" CALVORA_MSGBOX_STDERR=1
if [ -n "${DISPLAY:-}" ]; then export QT_QPA_PLATFORM=xcb; else export QT_QPA_PLATFORM=offscreen; fi

viewer=0 simpid=0
finish() {
  [ "$simpid" -gt 0 ] && kill "$simpid" 2>/dev/null || true
  if [ "$viewer" -gt 0 ]; then
    kill "$viewer" 2>/dev/null || true
    sleep 3
    kill -9 "$viewer" 2>/dev/null || true
  fi
  pkill -f "$run/prog/vade.vuz" 2>/dev/null || true
}
trap finish EXIT

"$run/prog/Calvora" >"$run/calvora.out" 2>"$run/calvora.err" &
viewer=$!
sleep 6
"$sim" --ethernet "127.0.0.1:$port" --protocol "$protocol" --seconds 100 >"$run/sim.out" 2>&1 &
simpid=$!
sleep 10
hz=$(getconf CLK_TCK)
t0=$(awk '{print $14+$15}' "/proc/$viewer/stat")
s0=$(date +%s.%N)
sleep 60
t1=$(awk '{print $14+$15}' "/proc/$viewer/stat")
s1=$(date +%s.%N)
echo "viewer: $(echo "scale=3; 100*($t1-$t0)/$hz/($s1-$s0)" | bc) % of a core over 60 s"
grep -E "VmRSS|VmHWM" "/proc/$viewer/status"
gateway=$(pgrep -n -f "$run/prog/vade.vuz" || true)
[ -n "$gateway" ] && echo "gateway: $(grep VmRSS "/proc/$gateway/status")"
echo "monitor: $(tail -1 "$run/sim.out")"
echo "folder: $run"
