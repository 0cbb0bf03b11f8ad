#!/usr/bin/env bash
# Backs up a small sample task with the Monitor in the program folder $1, in run-once mode:
# a sample folder is copied to two destinations with dated names, keeping 3 copies each, and a
# sample file is archived with 7zz. Then prints the copies and the copy ledger.
# The sample task replaces any task kept in that folder.
set -euo pipefail

program_folder=$(cd "${1:?usage: sample_backup.sh PROGRAM_FOLDER}" && pwd)
sample=$program_folder/sample

rm -rf "$sample" "$program_folder/past_copys.ini"
mkdir -p "$sample/source/reports" "$sample/backup1" "$sample/backup2"
echo "quarterly figures" >"$sample/source/reports/q4.txt"
echo "meeting notes" >"$sample/source/notes.txt"
echo "address book" >"$sample/contacts.txt"

text() { printf '"%s"\r\n' "$1"; }
number() { printf '%s\r\n' "$1"; }
separator() { text "---------$1---------"; }

today=$(date +%d.%m.%Y)
now=$(date +%H:%M)
{
  number 2
  separator 1; text "$sample/source"; number 2; text "$sample/backup1"; number 1
  text "$sample/backup2"; number 1
  separator 2; text "$sample/contacts.txt"; number 1; text "$sample/backup1"; number 1
  text ""; number 0
} >"$program_folder/task.ini"
{
  number 0 # the window is shown (run-once mode never shows it)
  number 1 # run once
  separator 1; number 1; text "$today"; text "$now"; number 0; number 0; number 3; number 3
  number 0; number 0
  separator 2; number 1; text "$today"; text "$now"; number 0; number 0; number 3; number 3
  number 0; number 0
} >"$program_folder/settings.ini"
{
  separator 1; text ""; number 0; text ""; number 0
  separator 2; text "7zz a -bso0"; number 1; text ""; number 0
} >"$program_folder/arc.ini"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  export QT_QPA_PLATFORM=offscreen
fi
"$program_folder/Monitor"

echo "Copies under $sample:"
(cd "$sample" && find backup1 backup2 | sort)
echo
echo "Copy ledger ($program_folder/past_copys.ini):"
tr -d '\r' <"$program_folder/past_copys.ini"
