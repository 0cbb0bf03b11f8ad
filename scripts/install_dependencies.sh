#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the sample run need and
# this machine lacks. Needs root (or sudo) only when something is missing.
set -euo pipefail
# shellcheck source=apt_install.sh
source "$(dirname "$0")/apt_install.sh"

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libxcb1-dev libfontconfig-dev libgtest-dev libgmock-dev libcurl4-openssl-dev
  qt6-translations-l10n
  7zip fonts-dejavu-core fonts-liberation fonts-noto-core xvfb xauth dbus-daemon
  faketime strace clang-format
  rsync exfatprogs exfat-fuse rclone
  librsvg2-bin desktop-file-utils libglib2.0-bin
)

install_missing "Telmaris's build, its tests and the sample run need them" "${packages[@]}"
