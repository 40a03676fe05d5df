# The SQL Server kind's ODBC driver (Debian's tdsodbc, with unixodbc) is registered under the name
# db.cfg uses. Debian's package registers it unless its question was answered "no"; then the
# template registers it, with the library's path for this machine's architecture.
register_freetds() {
  odbcinst -q -d -n FreeTDS >/dev/null 2>&1 && return 0
  local lib
  lib="$(dpkg -L tdsodbc 2>/dev/null | grep '/libtdsodbc\.so$' | head -n 1)"
  if [ -z "$lib" ]; then
    echo "tdsodbc is not installed: the SQL Server kind has no driver" >&2
    return 1
  fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local template
  template="$(mktemp)"
  sed "s|^Driver=.*|Driver=$lib|" scripts/freetds-odbcinst.ini >"$template"
  $sudo odbcinst -i -d -f "$template" >/dev/null
  rm -f "$template"
  odbcinst -q -d -n FreeTDS >/dev/null
}
