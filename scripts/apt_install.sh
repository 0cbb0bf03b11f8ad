#!/usr/bin/env bash
# Sourced by the install scripts: install_missing WHY PACKAGE... installs from Debian's packages
# those not yet installed, saying which and why. As root it runs apt-get itself; a desktop user's
# run goes through sudo, which asks for that user's password.

as_root=()

# Sets as_root to what runs a command as root; fails with a clear word when nothing can.
need_root() {
  if ((EUID == 0)); then
    as_root=()
  elif command -v sudo >/dev/null; then
    as_root=(sudo)
  else
    echo "$0: installing needs root: run this as root, or install sudo" >&2
    exit 1
  fi
}

install_missing() {
  local why=$1 package
  shift
  local missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  need_root
  echo "Installing ${missing[*]} from Debian's packages: $why"
  ((EUID == 0)) || echo "(through sudo, as root; the build itself stays yours)"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}
