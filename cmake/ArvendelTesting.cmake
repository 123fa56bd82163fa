# arvendel_add_test(NAME <name> SOURCES <files...> [LIBRARIES <targets...>])
#
# One test program, registered as one ctest test: under Wine every start of a
# program costs seconds, so a program runs all of its cases in one go.
# ctest runs the Windows programs through CMAKE_CROSSCOMPILING_EMULATOR.
# Without BUILD_TESTING the program is only declared, so that a room may still
# add sources and settings to it, and is never built, linked or registered.
function(arvendel_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT BUILD_TESTING)
    add_executable(${ARG_NAME} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} --gtest_color=no)
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 600)
  _arvendel_mark_tests_of_this_folder()
endfunction()

# The rooms that read outside input (plug-ins, transfer, package and its
# tools, sitehost): their tests carry the label "sanitized", and the target
# sanitized_tests builds what they need. The linux-asan test preset and
# scripts/test run exactly that label, so this list is the only one.
set(ARVENDEL_SANITIZED_ROOMS
    plugins
    sitehost
    update/testsupport
    update/window
    update/transfer
    update/package
    update/sequence
    update/tools)

# The environment of every Windows test under Wine: a prefix of the build's
# own, made once by scripts/test, so that no test depends on a user's prefix;
# no runtime installers and no menu builder, which would write desktop
# entries into the home folder at every session's start. scripts/ read the
# same values from <build>/wine-environment.sh, written here.
if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
  set(ARVENDEL_WINE_ENVIRONMENT
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
      "WINEDEBUG=-all"
      "WINEARCH=win32"
      "WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d")
  set(_wineScript "# Written by the build: the environment of its tests under Wine.\n")
  foreach(_setting IN LISTS ARVENDEL_WINE_ENVIRONMENT)
    string(REPLACE "\\;" ";" _setting "${_setting}")
    string(REGEX REPLACE "^([A-Z_]+)=(.*)$" "export \\1='\\2'\n" _line "${_setting}")
    string(APPEND _wineScript "${_line}")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-environment.sh CONTENT "${_wineScript}" @ONLY)
endif()

# Runs once at the end of every folder that registers a test, so that the
# tests a room adds with add_test of its own are marked too.
function(_arvendel_mark_tests_of_this_folder)
  get_property(_deferred DIRECTORY PROPERTY ARVENDEL_TESTS_MARKED_LATER)
  if(NOT _deferred)
    set_property(DIRECTORY PROPERTY ARVENDEL_TESTS_MARKED_LATER ON)
    cmake_language(DEFER CALL _arvendel_mark_tests)
  endif()
endfunction()

function(_arvendel_mark_tests)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  if(NOT _tests)
    return()
  endif()
  if(DEFINED ARVENDEL_WINE_ENVIRONMENT)
    set_property(TEST ${_tests} APPEND PROPERTY ENVIRONMENT "${ARVENDEL_WINE_ENVIRONMENT}")
  endif()
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(_room IN LISTS ARVENDEL_SANITIZED_ROOMS)
    if(_folder STREQUAL _room OR _folder MATCHES "^${_room}/")
      set_property(TEST ${_tests} APPEND PROPERTY LABELS sanitized)
      break()
    endif()
  endforeach()
endfunction()

# arvendel_finish_tests(): called once, after every room. The target
# sanitized_tests builds everything in the sanitized rooms (the programs that
# their tests start included).
function(arvendel_finish_tests)
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_custom_target(sanitized_tests)
  set(_folders)
  foreach(_room IN LISTS ARVENDEL_SANITIZED_ROOMS)
    list(APPEND _folders ${PROJECT_SOURCE_DIR}/${_room})
  endforeach()
  while(_folders)
    list(POP_FRONT _folders _folder)
    get_property(_below DIRECTORY ${_folder} PROPERTY SUBDIRECTORIES)
    list(APPEND _folders ${_below})
    get_property(_targets DIRECTORY ${_folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
      get_target_property(_type ${_target} TYPE)
      if(NOT _type STREQUAL "INTERFACE_LIBRARY")
        add_dependencies(sanitized_tests ${_target})
      endif()
    endforeach()
  endwhile()
endfunction()
