# The programs are GPL-3.0-or-later (LICENSE). Qt is used under the LGPL-3 or the GPL; where it
# is linked in statically (the Windows zip), its notices and licence texts go with it: Debian's
# copyright file of the qt6-base source it was built from, which also covers the third-party code
# bundled in Qt, and the licence texts that file refers to.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

set(qt_copyright /usr/share/doc/qt6-base-dev/copyright)
set(common_licences /usr/share/common-licenses)
if(EXISTS ${qt_copyright})
  install(FILES ${qt_copyright} DESTINATION licences/Qt RENAME copyright.txt)
  foreach(licence LGPL-3 GPL-2 GPL-3)
    install(FILES ${common_licences}/${licence} DESTINATION licences/Qt RENAME ${licence}.txt)
  endforeach()
elseif(WIN32)
  message(FATAL_ERROR "Qt's copyright file ${qt_copyright} is missing: install qt6-base-dev")
endif()
