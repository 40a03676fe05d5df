#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and UndefinedBehaviorSanitizer into
# build/, starts what the tests need and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

install_packages
configure_and_build build Debug -DCALVORA_SANITIZE=ON
trap stop_test_services EXIT
start_test_services build

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)"
