# `cmake --install` also gives the desktop's launchers for the program folder it installs into
# (scripts/install_launchers.sh), except into a staging folder (DESTDIR), as a package is made.
install(CODE "set(telmaris_launchers \"${CMAKE_SOURCE_DIR}/scripts/install_launchers.sh\")")
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    execute_process(COMMAND "${telmaris_launchers}" "${CMAKE_INSTALL_PREFIX}"
                    COMMAND_ERROR_IS_FATAL ANY)
  else()
    message(STATUS "Launchers not installed: DESTDIR is set")
  endif()
]])
