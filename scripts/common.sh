# Shared by run.sh and test.sh.

# Debian 12 packages the build, the programs and the tests need (see the README's table).
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev qt6-pdf-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-odbc libsqlite3-dev tdsodbc unixodbc
  libgtest-dev libgmock-dev libbenchmark-dev
  socat mariadb-server xdg-utils locales
  poppler-utils libtiff-tools
  xvfb xdotool
  clang-14 libclang-rt-14-dev lld-14
)

# Locales the tests run under: a decimal comma and day-first dates (de_DE), the English (US)
# display forms, and a right-to-left locale with its own digits (ar_SA).
TEST_LOCALES=(de_DE en_US ar_SA)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# Makes the test locales the machine lacks (Debian generates only those named in /etc/locale.gen).
make_test_locales() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  for l in "${TEST_LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qix "$l.utf-\?8" || $sudo localedef -i "$l" -f UTF-8 "$l.UTF-8"
  done
}

configure_and_build() {
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# The libFuzzer harnesses of fuzz/, built in the test tree: the seeds written, then each harness
# run for a few seconds (CALVORA_FUZZ_SECONDS; the README tells how to run them longer), all in
# parallel.
run_fuzzers() {
  ctest --test-dir "$1" -L '^fuzz$' --output-on-failure -j "$(nproc)"
}

# Services the tests use run under the build folder and end with the test run.
# A private MariaDB for the MySQL-kind database tests: its socket is exported as
# CALVORA_TEST_MYSQL_SOCKET (user root, no password, no network).
start_test_services() {
  local dir="$PWD/$1/test-services/mariadb"
  # A Unix socket path must stay below 108 bytes.
  ((${#dir} < 80)) || dir=$(mktemp -d /tmp/calvora-mariadb.XXXXXX)
  rm -rf "$dir" && mkdir -p "$dir"
  local sock="$dir/mysqld.sock" user
  user=$(id -un)
  mariadb-install-db --no-defaults --user="$user" --datadir="$dir/data" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 ||
    { cat "$dir/install.log"; return 1; }
  mariadbd --no-defaults --user="$user" --datadir="$dir/data" --socket="$sock" --skip-networking \
    --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" >/dev/null 2>&1 &
  CALVORA_MARIADB_PID=$!
  local i
  for ((i = 0; i < 120; i++)); do
    mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 && break
    kill -0 "$CALVORA_MARIADB_PID" 2>/dev/null || { cat "$dir/error.log"; return 1; }
    sleep 0.5
  done
  mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 || { cat "$dir/error.log"; return 1; }
  export CALVORA_TEST_MYSQL_SOCKET="$sock"
}

stop_test_services() {
  if [ -n "${CALVORA_MARIADB_PID:-}" ]; then
    kill "$CALVORA_MARIADB_PID" 2>/dev/null || true
    wait "$CALVORA_MARIADB_PID" 2>/dev/null || true
    CALVORA_MARIADB_PID=
  fi
}
