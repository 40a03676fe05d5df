#!/usr/bin/env bash
# Measures the viewer and its gateway through the real programs: a Release Calvora and its gateway
# in a folder of their own, idle for 30 seconds after the start is over, then with one simulated
# monitor over Ethernet for 60 seconds; CPU time and memory of both programs read from /proc.
# Not part of the tests.
#
#   scripts/measure_live_bed.sh RELEASE_BUILD_DIR [PROTOCOL]
#
# PROTOCOL is monitorsim's: "pm" (default) is a maternal monitor, whose modules put the bed view
# on its layout with the ECG, pleth and respiration sweeps; "0x11" a fetal monitor (CTG chart).
# Runs on the display in $DISPLAY (start one with "Xvfb :97 &" and DISPLAY=:97), or offscreen
# when none is set. Environment: PORT (the gateway's Ethernet port, 5510..5519, default 5517),
# COMMPORT (the gateway's AppAttr/nCommPort: 0, the default, searches the serial ports every
# second; 1 a fixed port, pointed at a device that is not there).
# Run one at a time: two viewers on one machine meet on the gateway-to-viewer link.
set -euo pipefail
build=$(realpath "${1:?usage: $0 RELEASE_BUILD_DIR [PROTOCOL]}")
protocol=${2:-pm}
port=${PORT:-5517}
commport=${COMMPORT:-0}
sim="$build/tests/monitorsim"
[ -x "$build/bin/Calvora" ] || { echo "no $build/bin/Calvora" >&2; exit 2; }
[ -x "$sim" ] || sim="$(dirname "$0")/../build/tests/monitorsim"

run=$(mktemp -d /tmp/calvora-measure.XXXXXX)
mkdir -p "$run/prog" "$run/config" "$run/data"
cp -r "$build/bin/." "$run/prog"
{
  echo "[Ethernet]"
  echo "nListenPort=$port"
  echo "[AppAttr]"
  echo "nCommPort=$commport"
  if [ "$commport" != 0 ]; then
    echo "[CommPorts]"
    echo "COM$commport=$run/no-port"
  fi
} >"$run/config/Calvora.ini"
export CALVORA_CONFIG_DIR="$run/config" CALVORA_DATA_DIR="$run/data" CALVORA_MSGBOX_STDERR=1
export CALVORA_RUNTIME_DIR="$run/runtime"
if [ -n "${DISPLAY:-}" ]; then export QT_QPA_PLATFORM=xcb; else export QT_QPA_PLATFORM=offscreen; fi

viewer=0 simpid=0 gateway=0
finish() {
  [ "$simpid" -gt 0 ] && kill "$simpid" 2>/dev/null || true
  if [ "$viewer" -gt 0 ] && kill -0 "$viewer" 2>/dev/null; then
    # The end request closes the viewer the orderly way, and it closes its gateway.
    kill -TERM "$viewer" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$viewer" 2>/dev/null || true
  fi
  if [ "$gateway" -gt 0 ] && [ "$(readlink "/proc/$gateway/exe" 2>/dev/null)" = "$run/prog/vade.vuz" ]; then
    for _ in $(seq 1 50); do kill -0 "$gateway" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$gateway" 2>/dev/null || true
  fi
  rm -rf "$run"
}
trap finish EXIT

# The gateway's id as it stored it (0 until it runs).
stored_gateway() {
  sed -n 's/^hWnd=\([0-9]*\).*/\1/p' "$run/config/Calvora.ini" 2>/dev/null | tail -1
}

# Per cent of a core that process $1 used over $2 seconds.
cpu_percent() {
  local pid=$1 secs=$2 hz t0 t1 s0 s1
  hz=$(getconf CLK_TCK)
  t0=$(awk '{print $14+$15}' "/proc/$pid/stat")
  s0=$(date +%s.%N)
  sleep "$secs"
  t1=$(awk '{print $14+$15}' "/proc/$pid/stat")
  s1=$(date +%s.%N)
  LC_ALL=C awk -v t="$((t1 - t0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" 'BEGIN { printf "%.2f\n", 100 * t / hz / (s1 - s0) }'
}

# Both programs over the same $1 seconds.
measure_both() {
  local f="$run/gw.cpu"
  cpu_percent "$gateway" "$1" >"$f" &
  local v
  v=$(cpu_percent "$viewer" "$1")
  wait
  echo "viewer $v %, gateway $(cat "$f") % of a core"
}

"$run/prog/Calvora" >"$run/calvora.out" 2>"$run/calvora.err" &
viewer=$!
# The viewer starts its gateway after the splash; the start is over a few seconds after that.
for _ in $(seq 1 600); do
  gateway=$(stored_gateway)
  [ -n "$gateway" ] && [ "$gateway" != 0 ] && break
  gateway=0
  sleep 0.1
done
[ "$gateway" -gt 0 ] || { echo "the gateway never started" >&2; exit 1; }
sleep 5
echo "idle (nCommPort=$commport), 30 s: $(measure_both 30)"
"$sim" --ethernet "127.0.0.1:$port" --protocol "$protocol" --seconds 100 >"$run/sim.out" 2>&1 &
simpid=$!
sleep 10
echo "one monitor ($protocol), 60 s: $(measure_both 60)"
grep -E "VmRSS|VmHWM" "/proc/$viewer/status" | sed 's/^/viewer /'
grep -E "VmRSS|VmHWM" "/proc/$gateway/status" | sed 's/^/gateway /'
echo "monitor: $(tail -1 "$run/sim.out")"
