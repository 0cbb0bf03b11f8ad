# `cpack` packs the installed program folder into one zip: unpacked, its one folder holds
# Config.exe and Monitor.exe side by side, the task files to be kept next to them.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Telmaris)
set(CPACK_PACKAGE_FILE_NAME Telmaris-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The debugging information would make each program some 45 MB.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
