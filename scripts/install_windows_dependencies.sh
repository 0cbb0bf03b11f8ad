#!/usr/bin/env bash
# Installs, from Debian's packages, what the Windows build and its tests under Wine need and this
# machine lacks, and generates the two locales whose ANSI code pages the tests run at: Wine takes
# its code page from the Linux locale (ru_RU.UTF-8 gives 1251, en_US.UTF-8 gives 1252).
# wine64-preloader reserves Windows' fixed addresses before anything else is mapped: without it a
# process now and then fails to start ("failed to map the shared user data").
set -euo pipefail
# shellcheck source=apt_install.sh
source "$(dirname "$0")/apt_install.sh"

packages=(
  cmake ninja-build perl xz-utils dpkg-dev
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgtest-dev
  wine wine64 wine64-preloader locales xvfb xauth fonts-dejavu-core fonts-liberation fonts-noto-core
  librsvg2-bin icoutils
)
locales=(ru_RU.UTF-8 en_US.UTF-8)

install_missing "the Windows build and its tests under Wine need them" "${packages[@]}"

available=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
for name in "${locales[@]}"; do
  wanted=$(tr '[:upper:]' '[:lower:]' <<<"$name" | sed 's/utf-8/utf8/')
  if ! grep -qx "$wanted" <<<"$available"; then
    need_root
    echo "Generating the locale $name: the tests under Wine run at its code page"
    "${as_root[@]}" localedef -i "${name%%.*}" -c -f UTF-8 "$name"
  fi
done
