# Build-time settings of the deliverables. Each has a default so that a plain
# configure works; override with -DNAME=value. They reach the code through
# generated headers, one per consumer, so that changing a plug-in's host does
# not rebuild the updater and the reverse.

set(_examplePackageUrl "http://update.arvendel.example/download.php?id=1")
set(_examplePackageKey "142fc9332b528b2569b3959c33991f222d52fed1ea8abb0657fed09c9d084508")

# A release build (the release presets turn this on) takes neither the package
# address nor the key from here: an Update built with the tree's examples
# accepts nothing its publisher signs. Both must be given, and not as the
# examples.
option(ARVENDEL_RELEASE_BUILD "Release build: the package address and key must be passed" OFF)
if(ARVENDEL_RELEASE_BUILD)
  set(_releaseErrors "")
  if(NOT ARVENDEL_PACKAGE_URL)
    string(APPEND _releaseErrors "\n  -DARVENDEL_PACKAGE_URL=https://<your update server>/download.php?id=1"
                                 "   (the address your packages are served from)")
  elseif(ARVENDEL_PACKAGE_URL STREQUAL _examplePackageUrl)
    string(APPEND _releaseErrors "\n  ARVENDEL_PACKAGE_URL is the tree's example address; pass your own")
  endif()
  if(NOT ARVENDEL_PACKAGE_KEY)
    string(APPEND _releaseErrors "\n  -DARVENDEL_PACKAGE_KEY=<64 hex digits>"
                                 "   (the public key that `package-sign keygen` printed)")
  elseif(ARVENDEL_PACKAGE_KEY STREQUAL _examplePackageKey)
    string(APPEND _releaseErrors "\n  ARVENDEL_PACKAGE_KEY is the tree's example key; pass your own")
  endif()
  if(_releaseErrors)
    message(FATAL_ERROR "A release build needs the package address and the publisher's public key:"
                        "${_releaseErrors}\n"
                        "See docs/publishing.md (making the key, building Update).")
  endif()
endif()

set(ARVENDEL_PACKAGE_URL "${_examplePackageUrl}"
    CACHE STRING "Address of the update package (any http:// or https:// address with a host)")
set(ARVENDEL_PACKAGE_KEY "${_examplePackageKey}"
    CACHE STRING "Publisher's Ed25519 public key, 64 hex digits")
# The release's version: the archives' names, package-sign --version,
# Update --version and Update.exe's version block.
set(ARVENDEL_VERSION "${PROJECT_VERSION}"
    CACHE STRING "Version of the release, one to four numbers from 0 to 65535 (1.2 is 1.2.0.0)")
set(ARVENDEL_COMPANY "Arvendel" CACHE STRING "Company named in Update.exe's version block")
set(LINNET_HOST "www.linnet-lyrics.example" CACHE STRING "Host name of the wsl_linnet site")
set(PLOVER_HOST "www.plover-lyrics.example" CACHE STRING "Host name of the wsl_plover site")
set(HERON_HOST "www.heron-covers.example" CACHE STRING "Host name of the wcc_heron site")

include(PackageAddress)
arvendel_package_url_problem("${ARVENDEL_PACKAGE_URL}" _packageUrlProblem)
if(_packageUrlProblem)
  message(FATAL_ERROR "${_packageUrlProblem}")
endif()
if(NOT ARVENDEL_PACKAGE_KEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "ARVENDEL_PACKAGE_KEY must be 64 hex digits")
endif()
string(LENGTH "${ARVENDEL_PACKAGE_KEY}" _keyLength)
if(NOT _keyLength EQUAL 64)
  message(FATAL_ERROR "ARVENDEL_PACKAGE_KEY must be 64 hex digits")
endif()
# The verification refuses a key whose y coordinate has its top 32 bits clear
# (the crypto library would abort on it); say so at configure time already.
if(ARVENDEL_PACKAGE_KEY MATCHES "^........................................................000000[08]0$")
  message(FATAL_ERROR "ARVENDEL_PACKAGE_KEY is not a usable Ed25519 public key")
endif()
if(NOT ARVENDEL_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
  message(FATAL_ERROR "ARVENDEL_VERSION must be one to four numbers separated by dots (2.1 or 2.1.0.3)")
endif()
string(REPLACE "." ";" _versionParts "${ARVENDEL_VERSION}")
foreach(_part IN LISTS _versionParts)
  if(_part GREATER 65535)
    message(FATAL_ERROR "ARVENDEL_VERSION: each number must be at most 65535")
  endif()
endforeach()
# The version block takes four numbers; missing ones are 0.
list(LENGTH _versionParts _versionLength)
while(_versionLength LESS 4)
  list(APPEND _versionParts 0)
  math(EXPR _versionLength "${_versionLength} + 1")
endwhile()
list(JOIN _versionParts "," ARVENDEL_VERSION_NUMBERS)
list(JOIN _versionParts ", " ARVENDEL_VERSION_COMMAS)
list(JOIN _versionParts "." ARVENDEL_VERSION_FOUR_PARTS)
if(ARVENDEL_COMPANY MATCHES "[\"\\]")
  message(FATAL_ERROR "ARVENDEL_COMPANY must not hold a double quote or a backslash")
endif()
foreach(_host LINNET_HOST PLOVER_HOST HERON_HOST)
  if(NOT ${_host} MATCHES "^[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "${_host} must be a bare host name (no scheme, slash or port)")
  endif()
endforeach()

set(ARVENDEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/update_settings.h.in
               ${ARVENDEL_GENERATED_DIR}/update/update_settings.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version_block.h.in
               ${ARVENDEL_GENERATED_DIR}/update/version_block.h @ONLY)
# What a release has built in, beside its README.
configure_file(${CMAKE_CURRENT_LIST_DIR}/build-info.txt.in
               ${ARVENDEL_GENERATED_DIR}/build-info.txt @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/plugin_hosts.h.in
               ${ARVENDEL_GENERATED_DIR}/plugins/plugin_hosts.h @ONLY)

add_library(update_settings INTERFACE)
target_include_directories(update_settings INTERFACE ${ARVENDEL_GENERATED_DIR}/update)
add_library(plugin_hosts INTERFACE)
target_include_directories(plugin_hosts INTERFACE ${ARVENDEL_GENERATED_DIR}/plugins)
