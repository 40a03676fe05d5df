#!/usr/bin/env bash
# Installs what is missing, builds Release into build-release/ and starts Calvora.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
source scripts/odbc.sh

install_packages
register_freetds
configure_and_build build-release Release -DCALVORA_TESTS=OFF -DCALVORA_BENCH=OFF
exec build-release/bin/Calvora "$@"
