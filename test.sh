#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and UndefinedBehaviorSanitizer into
# build/, starts what the tests need and runs every test; then builds the fuzz harnesses with clang
# into build-fuzz/ and runs each for a few seconds.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
source scripts/odbc.sh

install_packages
register_freetds
make_test_locales
configure_and_build build Debug -DCALVORA_SANITIZE=ON
trap stop_test_services EXIT
start_test_services build

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# The suite runs under a decimal-comma locale: stored numbers and dates must read the same under
# every locale, and a test that depends on the locale sets its own (developers' runs cover C).
# The unit tier first: a fault there is reported in seconds, before the sockets, programs and
# servers of the rest.
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)" \
  -L '^unit$'
# The whole-road checks run programs, serial pairs and sockets side by side on a fully loaded
# machine; one that fails is run once more with the machine nearly idle, so a fault (which fails
# again) is told from a check starved of time (which is named in the log above all the same).
if ! LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)" \
  -LE '^unit$'; then
  echo "test.sh: running the failed checks once more, two at a time" >&2
  LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 ctest --test-dir build --output-on-failure --timeout 300 -j 2 --rerun-failed
fi
build_and_run_fuzzers build-fuzz
