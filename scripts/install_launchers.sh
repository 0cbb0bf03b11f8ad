#!/usr/bin/env bash
# Gives the desktop launchers of one program folder: Config and Monitor in the desktop's menu of
# programs, with our icon. Writes telmaris-config.desktop and telmaris-monitor.desktop into
# $XDG_DATA_HOME/applications and the icon as $XDG_DATA_HOME/icons/hicolor/scalable/apps/
# telmaris.svg (XDG_DATA_HOME is ~/.local/share unless set), each file whole. `cmake --install`
# runs it for the folder it installs into.
# Usage: scripts/install_launchers.sh <program folder>
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

if (($# != 1)); then
  echo "usage: $0 <program folder>" >&2
  exit 2
fi
folder=$(realpath --canonicalize-missing --no-symlinks -- "$1")
data=${XDG_DATA_HOME:-}
if [[ $data != /* ]]; then
  data=$HOME/.local/share
fi
applications=$data/applications
icons=$data/icons/hicolor/scalable/apps

# The Exec value that starts one program: quoted when it holds a space or a character the key
# reserves, a literal % doubled, then escaped as a string value, which doubles each backslash
# once more.
exec_value() {
  local word=${1//%/%%}
  if [[ $word == *[[:space:]\"\'\\\>\<~\|\&\;\$\*\?\#\(\)\`]* ]]; then
    word=${word//\\/\\\\}
    word=${word//\"/\\\"}
    word=${word//\`/\\\`}
    word=${word//\$/\\\$}
    word="\"$word\""
  fi
  word=${word//\\/\\\\}
  word=${word//$'\n'/\\n}
  word=${word//$'\t'/\\t}
  word=${word//$'\r'/\\r}
  printf '%s' "$word"
}

# Writes standard input to $1 through a temporary file beside it.
write_whole() {
  local temporary
  temporary=$(mktemp "$1.XXXXXX")
  cat >"$temporary"
  chmod 644 "$temporary"
  mv -f "$temporary" "$1"
}

launcher() {
  local file=$1 program=$2 name=$3 russian_name=$4 comment=$5 russian_comment=$6
  write_whole "$applications/$file" <<ENTRY
[Desktop Entry]
Type=Application
Name=$name
Name[ru]=$russian_name
Comment=$comment
Comment[ru]=$russian_comment
Exec=$(exec_value "$folder/$program")
Icon=telmaris
Terminal=false
Categories=Utility;Archiving;
ENTRY
}

mkdir -p "$applications" "$icons"
write_whole "$icons/telmaris.svg" <"$repo/resources/telmaris.svg"
launcher telmaris-config.desktop Config "Telmaris Config" "Конфигуратор Telmaris" \
  "The backup task: what is copied, where and when" "Задание резервного копирования"
launcher telmaris-monitor.desktop Monitor "Telmaris Monitor" "Монитор Telmaris" \
  "Makes the backup copies on schedule" "Резервное копирование по расписанию"
echo "Launchers for $folder: $applications/telmaris-config.desktop," \
  "$applications/telmaris-monitor.desktop; icon $icons/telmaris.svg"
