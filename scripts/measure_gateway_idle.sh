#!/usr/bin/env bash
# The idle gateway side by side: one that searches the serial ports every second (AppAttr/nCommPort
# 0, the default) and one with a fixed port that is not there, each in a folder of its own, both
# measured over the same seconds (CPU time from /proc). Not part of the tests.
#
#   scripts/measure_gateway_idle.sh BUILD_DIR [SECONDS]
#
# Environment: FIXED_DEVICE, the fixed port's device (default one that is not there; a real port
# without a monitor, such as /dev/ttyS0, compares the search with a gateway that holds that port
# open); SEARCH_COM1, a device for COM1 of the searching gateway (a missing path leaves it no
# present port on a machine whose /dev/ttyS0 is real).
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [SECONDS]}")
secs=${2:-30}
[ -x "$build/bin/vade.vuz" ] || { echo "no $build/bin/vade.vuz" >&2; exit 2; }
run=$(mktemp -d /tmp/calvora-gateways.XXXXXX)
pids=()
finish() {
  for p in "${pids[@]}"; do
    kill -TERM "$p" 2>/dev/null || true
  done
  sleep 1
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$run"
}
trap finish EXIT
export QT_QPA_PLATFORM=offscreen CALVORA_MSGBOX_STDERR=1

# start NAME COMMPORT LISTENPORT TCPPORT
start() {
  local d="$run/$1"
  mkdir -p "$d/prog" "$d/config" "$d/data"
  # The program uses a runtime folder only when no one else can enter it.
  mkdir -m 700 "$d/runtime"
  cp -r "$build/bin/." "$d/prog"
  {
    echo "[Ethernet]"
    echo "nListenPort=$3"
    echo "[AppAttr]"
    echo "nCommPort=$2"
    echo "nTCPPort=$4"
    if [ "$2" != 0 ]; then
      printf '[CommPorts]\nCOM%s=%s\n' "$2" "${FIXED_DEVICE:-$d/no-port}"
    elif [ -n "${SEARCH_COM1:-}" ]; then
      printf '[CommPorts]\nCOM1=%s\n' "$SEARCH_COM1"
    fi
  } >"$d/config/Calvora.ini"
  CALVORA_CONFIG_DIR="$d/config" CALVORA_DATA_DIR="$d/data" CALVORA_RUNTIME_DIR="$d/runtime" \
    "$d/prog/vade.vuz" >"$d/out" 2>"$d/err" &
  pids+=($!)
}

cpu() {
  awk '{print $14+$15}' "/proc/$1/stat"
}

start search 0 5518 3318
start fixed 1 5519 3319
sleep 5
hz=$(getconf CLK_TCK)
a0=$(cpu "${pids[0]}") b0=$(cpu "${pids[1]}") s0=$(date +%s.%N)
sleep "$secs"
a1=$(cpu "${pids[0]}") b1=$(cpu "${pids[1]}") s1=$(date +%s.%N)
LC_ALL=C awk -v a="$((a1 - a0))" -v b="$((b1 - b0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v secs="$secs" 'BEGIN {
  search = 100 * a / hz / (s1 - s0); fixed = 100 * b / hz / (s1 - s0)
  printf "idle gateway over %s s: searching the ports %.3f %%, fixed port %.3f %% of a core\n", secs, search, fixed
  if (fixed > 0) printf "ratio: %.2f\n", search / fixed
}'

