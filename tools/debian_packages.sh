# Debian packages that a command needs: which of them are missing, and installing them with apt-get
# as root or through sudo; without either, the apt-get line to run instead. Sourced (POSIX sh) by
# tools/setup.sh and tools/cutechess_cli.sh.

# Prints those of the named packages that are not installed, separated by blanks.
missing_packages() {
  for package in "$@"; do
    dpkg-query -W -f='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed ||
      printf '%s ' "$package"
  done
}

# Installs those of the named packages that are missing, for PURPOSE ("the build", ...). When it
# cannot (neither root nor sudo, or apt-get fails) it prints the apt-get line to run and returns 1.
install_missing_packages() {
  purpose=$1
  shift
  missing=$(missing_packages "$@")
  missing=${missing% }
  [ -n "$missing" ] || return 0
  line="apt-get update && apt-get install -y --no-install-recommends $missing"
  if [ "$(id -u)" -eq 0 ]; then
    as_root=""
  elif command -v sudo >/dev/null 2>&1; then
    as_root=sudo
  else
    printf '%s needs %s; run as root, then this command again:\n%s\n' "$purpose" "$missing" "$line" >&2
    return 1
  fi
  echo "$purpose needs $missing: installing" >&2
  if ! $as_root sh -c "DEBIAN_FRONTEND=noninteractive; export DEBIAN_FRONTEND; $line" </dev/null >&2; then
    printf 'installing failed; run as root, then this command again:\n%s\n' "$line" >&2
    return 1
  fi
}
