# Build-time settings of the deliverables. Each has a default so that a plain
# configure works; override with -DNAME=value. They reach the code through
# generated headers, one per consumer, so that changing a plug-in's host does
# not rebuild the updater and the reverse.

set(ARVENDEL_PACKAGE_URL "http://update.arvendel.example/download.php?id=1"
    CACHE STRING "Address of the update package (plain http, ends in download.php?id=1)")
set(ARVENDEL_PACKAGE_KEY "142fc9332b528b2569b3959c33991f222d52fed1ea8abb0657fed09c9d084508"
    CACHE STRING "Publisher's Ed25519 public key, 64 hex digits")
set(LINNET_HOST "www.linnet-lyrics.example" CACHE STRING "Host name of the wsl_linnet site")
set(PLOVER_HOST "www.plover-lyrics.example" CACHE STRING "Host name of the wsl_plover site")
set(HERON_HOST "www.heron-covers.example" CACHE STRING "Host name of the wcc_heron site")

if(NOT ARVENDEL_PACKAGE_URL MATCHES "^http://[^/]+/.*download\\.php\\?id=1$")
  message(FATAL_ERROR "ARVENDEL_PACKAGE_URL must be a plain http address ending in download.php?id=1")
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
foreach(_host LINNET_HOST PLOVER_HOST HERON_HOST)
  if(NOT ${_host} MATCHES "^[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "${_host} must be a bare host name (no scheme, slash or port)")
  endif()
endforeach()

set(ARVENDEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/update_settings.h.in
               ${ARVENDEL_GENERATED_DIR}/update/update_settings.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/plugin_hosts.h.in
               ${ARVENDEL_GENERATED_DIR}/plugins/plugin_hosts.h @ONLY)

add_library(update_settings INTERFACE)
target_include_directories(update_settings INTERFACE ${ARVENDEL_GENERATED_DIR}/update)
add_library(plugin_hosts INTERFACE)
target_include_directories(plugin_hosts INTERFACE ${ARVENDEL_GENERATED_DIR}/plugins)
