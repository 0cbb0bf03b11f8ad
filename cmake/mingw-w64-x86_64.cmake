# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 posix-thread compilers (std::thread
# needs them), the C and C++ runtimes linked statically so the .exe files stand alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# The Qt built for MinGW by scripts/build_qt_windows.sh, unless one is named.
if(DEFINED ENV{TELMARIS_QT_WINDOWS})
  set(telmaris_qt_windows $ENV{TELMARIS_QT_WINDOWS})
elseif(EXISTS /var/cache/telmaris-qt-mingw/qt)
  set(telmaris_qt_windows /var/cache/telmaris-qt-mingw/qt)
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(telmaris_qt_windows $ENV{XDG_CACHE_HOME}/telmaris-qt-mingw/qt)
else()
  set(telmaris_qt_windows $ENV{HOME}/.cache/telmaris-qt-mingw/qt)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${telmaris_qt_windows})
list(APPEND CMAKE_PREFIX_PATH ${telmaris_qt_windows})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's code generators run on this machine: Debian's own moc, rcc and uic of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
