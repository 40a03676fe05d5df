#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and UndefinedBehaviorSanitizer into
# build/ with clang (one tree: the libraries carry libFuzzer's coverage, so the same build serves
# the tests and the fuzz harnesses), starts what the tests need, runs every test, then each fuzz
# harness for a few seconds.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
source scripts/odbc.sh

install_packages
register_freetds
make_test_locales
configure_and_build build Debug -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCALVORA_SANITIZE=ON -DCALVORA_FUZZ=ON -DCALVORA_PCH=ON
# Checks that passed only at their second try, named again at the very end of the output.
SECOND_TRIES=()
report_second_tries() {
  ((${#SECOND_TRIES[@]})) || return 0
  echo >&2
  echo "test.sh: WARNING: these checks failed in the loaded run and passed only at their second try:" >&2
  printf '  %s\n' "${SECOND_TRIES[@]}" >&2
}
trap 'stop_test_services; report_second_tries' EXIT
start_test_services build

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# The suite runs under a decimal-comma locale: stored numbers and dates must read the same under
# every locale, and a test that depends on the locale sets its own (developers' runs cover C).
export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
# The unit tier first: a fault there is reported in seconds, before the sockets, programs and
# servers of the rest.
ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)" -L '^unit$'
# The integration tier runs two checks a core: most of its time is real time (a whole-road check
# plays 90 seconds of a recording at a second per second), not processor time. The whole-road checks
# run programs, serial pairs and sockets side by side on a fully loaded machine; one that fails is
# run once more with the machine nearly idle, so a fault (which fails again) is told from a check
# starved of time, which is named as a warning at the end.
if ! ctest --test-dir build --output-on-failure --timeout 300 -j "$((2 * $(nproc)))" -LE '^(unit|fuzz)$'; then
  mapfile -t failed < <(cut -d: -f2- build/Testing/Temporary/LastTestsFailed.log)
  echo "test.sh: running the failed checks once more, two at a time" >&2
  ctest --test-dir build --output-on-failure --timeout 300 -j 2 --rerun-failed
  SECOND_TRIES=("${failed[@]}")
fi
run_fuzzers build
