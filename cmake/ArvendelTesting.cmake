# arvendel_add_test(NAME <name> SOURCES <files...> [LIBRARIES <targets...>])
#
# One test program, registered as one ctest test: under Wine every start of a
# program costs seconds, so a program runs all of its cases in one go.
# ctest runs the Windows programs through CMAKE_CROSSCOMPILING_EMULATOR.
function(arvendel_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} --gtest_color=no)
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 600)
endfunction()
