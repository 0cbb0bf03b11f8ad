# One place for the language level, warnings and Qt strictness; every target links it.
add_library(telmaris_options INTERFACE)
target_compile_features(telmaris_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

if(MSVC)
  target_compile_options(telmaris_options INTERFACE /W4 /utf-8 /permissive-)
  if(TELMARIS_WARNINGS_AS_ERRORS)
    target_compile_options(telmaris_options INTERFACE /WX)
  endif()
else()
  target_compile_options(telmaris_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
  if(TELMARIS_WARNINGS_AS_ERRORS)
    target_compile_options(telmaris_options INTERFACE -Werror)
  endif()
endif()

if(TELMARIS_SANITIZE)
  target_compile_options(telmaris_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(telmaris_options INTERFACE -fsanitize=address,undefined)
endif()

target_compile_definitions(telmaris_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS
  QT_STRICT_ITERATORS
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
