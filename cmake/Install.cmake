# What a release ships, all in one place: the install rules lay out the
# application's program folder (Update and the plug-ins at its root), the
# publisher's command-line tools in tools/, the plug-in SDK headers in
# sdk/include/ and the documents; CPack packs that folder as one archive per
# build. Test programs, static libraries and generated files are never
# installed.
#
# ./scripts/release builds the target `distributables` (everything shipped and
# nothing else) and then runs cpack; the release presets set
# CMAKE_SKIP_INSTALL_ALL_DEPENDENCY so that packing does not build the tests.

add_custom_target(distributables)

# arvendel_ship(<destination> <targets...>): installs the programs and plug-ins
# into <destination> of the program folder and makes them part of a release.
function(arvendel_ship destination)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${destination} LIBRARY DESTINATION ${destination})
  add_dependencies(distributables ${ARGN})
endfunction()

arvendel_ship(. Update wsl_linnet wsl_plover wcc_heron)
arvendel_ship(tools package-sign sitehost)

install(TARGETS plugin_sdk FILE_SET HEADERS DESTINATION sdk/include)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${ARVENDEL_GENERATED_DIR}/build-info.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/publishing.md DESTINATION docs)
install(FILES ${PROJECT_SOURCE_DIR}/docs/sitehost.md DESTINATION docs)

# One archive per build, named after the release's version and the target,
# holding the single folder Arvendel-Companions-<version>/.
set(CPACK_PACKAGE_NAME Arvendel-Companions)
set(CPACK_PACKAGE_VENDOR Arvendel)
set(CPACK_PACKAGE_VERSION ${ARVENDEL_VERSION})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(_distributionSystem win32)
else()
  set(CPACK_GENERATOR TGZ)
  set(_distributionSystem linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${ARVENDEL_VERSION}-${_distributionSystem})
# The archive's top folder carries the version only: CPack would name it after
# the archive, so it is made the packaging prefix instead.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /${CPACK_PACKAGE_NAME}-${ARVENDEL_VERSION})
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

# The release presets' settings: what configure refuses, what it records.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME release_settings_tests
           COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/tests/release_settings_tests.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(release_settings_tests PROPERTIES TIMEOUT 300)
endif()
