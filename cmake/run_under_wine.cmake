# The Windows programs built here run under Wine, in a Wine prefix of this build folder's own:
# ctest and test discovery both go through this emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_SOURCE_DIR}/scripts/run_under_wine.sh ${CMAKE_BINARY_DIR}/wine)
# Listing the tests at build time would start Wine during the build; list them when they run.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Making a prefix takes Wine longer than a test listing may; the build makes it once.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/wine/.telmaris-ready
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
  COMMENT "Making the Wine prefix for the tests")
add_custom_target(wine_prefix ALL DEPENDS ${CMAKE_BINARY_DIR}/wine/.telmaris-ready)
