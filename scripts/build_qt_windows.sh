#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows with MinGW-w64: qtbase only (Core, Gui, Widgets, Test, the
# windows and offscreen platform plugins), static, from Debian's own source package of the
# qt6-base installed here, so Debian's moc, rcc and uic serve as its host tools.
#
# Installs into a cache folder outside the work tree ($TELMARIS_QT_WINDOWS, else
# /var/cache/telmaris-qt-mingw/qt as root, else $XDG_CACHE_HOME/telmaris-qt-mingw/qt) and reuses
# it when a complete build of the same source and options is there. Downloads nothing but
# Debian's packages; the system's apt configuration is left as it was.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

"$repo/scripts/install_windows_dependencies.sh"

if [[ -n ${TELMARIS_QT_WINDOWS:-} ]]; then
  prefix=$TELMARIS_QT_WINDOWS
elif ((EUID == 0)); then
  prefix=/var/cache/telmaris-qt-mingw/qt
else
  prefix=${XDG_CACHE_HOME:-$HOME/.cache}/telmaris-qt-mingw/qt
fi
work=$prefix.work
stamp=$prefix/telmaris-build.stamp

source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
configure_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_pkg_config=OFF
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF
  # The windows plugin of 6.4 builds its dynamic OpenGL loading unless told otherwise.
  -DFEATURE_dynamicgl=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_androiddeployqt=OFF
  # Debian's source lacks 3rdparty/wintab, which the windows plugin's tablet support needs.
  -DFEATURE_tabletevent=OFF
  # The offscreen platform plugin, which the window tests use, is built only with FreeType.
  -DFEATURE_freetype=ON
  -DFEATURE_system_freetype=OFF
)
wanted_stamp="qt6-base $source_version
$(x86_64-w64-mingw32-g++-posix --version | head -n 1)
${configure_options[*]}"

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9

# Qt's Russian texts are data, the same on every system: Debian's go with this Qt, for Config's
# dialogs and for the program folder the Windows zip holds.
add_translations() {
  mkdir -p "$prefix/translations"
  cp /usr/share/qt6/translations/qtbase_ru.qm "$prefix/translations/"
}

if [[ -f $stamp && $(<"$stamp") == "$wanted_stamp" ]]; then
  add_translations
  echo "Qt for Windows is ready in $prefix"
  exit 0
fi

rm -rf "$prefix" "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/source"

# Only Debian's source index of this suite, kept in the work folder.
. /etc/os-release
cat >"$work/apt/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $VERSION_CODENAME main
EOF
apt_options=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list"
  -o "Dir::Etc::SourceParts=$work/apt/no-parts"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt/cache"
  -o "APT::Sandbox::User=root"
)
apt-get "${apt_options[@]}" -q update
(cd "$work/source" && apt-get "${apt_options[@]}" -q source "qt6-base=$source_version")
source_dir=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
echo "Source: $(du -sh "$work"/source/*.orig.tar.* | cut -f1) packed"

jobs=${TELMARIS_BUILD_JOBS:-$(nproc)}
started=$SECONDS
PKG_CONFIG_LIBDIR= cmake -G Ninja -S "$source_dir" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${configure_options[@]}"
configured=$SECONDS
cmake --build "$work/build" --parallel "$jobs"
built=$SECONDS
cmake --install "$work/build"
echo "Qt for Windows: configure $((configured - started)) s, build $((built - configured)) s" \
  "with $jobs jobs, installed $(du -sh "$prefix" | cut -f1) in $prefix"

add_translations
printf '%s' "$wanted_stamp" >"$stamp"
rm -rf "$work"
