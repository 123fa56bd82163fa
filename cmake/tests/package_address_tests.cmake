# Which package addresses configure takes and which it refuses.
#
#   cmake -P package_address_tests.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../PackageAddress.cmake)

set(_taken
    "http://update.arvendel.example/download.php?id=1"
    "https://updates.publisher.example/download.php?id=1"
    "HTTPS://downloads.example:8443/releases/latest/Arvendel.zip"
    "https://github.example/publisher/arvendel/releases/latest/download/Arvendel.zip"
    "http://127.0.0.1:8080/"
    "https://[::1]:8443/Arvendel.zip"
    "https://user@files.example/Arvendel.zip?token=a%20b"
    "https://files.example")
set(_refused
    "ftp://files.example/Arvendel.zip|an http:// or https:// address"
    "file:///tmp/Arvendel.zip|an http:// or https:// address"
    "updates.example/download.php?id=1|an http:// or https:// address"
    "https:///download.php?id=1|must name a host"
    "http://:8080/download.php|must name a host"
    "https://user@/Arvendel.zip|must name a host"
    "https://files.example:port/|must name a host"
    "https://files.example/a b.zip|must not hold a blank"
    "https://files.example/a\"b.zip|must not hold"
    "|an http:// or https:// address")

set(_failures 0)
foreach(_url IN LISTS _taken)
  arvendel_package_url_problem("${_url}" _problem)
  if(_problem)
    message("FAIL: refused ${_url}: ${_problem}")
    math(EXPR _failures "${_failures} + 1")
  endif()
endforeach()
foreach(_case IN LISTS _refused)
  string(FIND "${_case}" "|" _bar REVERSE)
  string(SUBSTRING "${_case}" 0 ${_bar} _url)
  math(EXPR _afterBar "${_bar} + 1")
  string(SUBSTRING "${_case}" ${_afterBar} -1 _expected)
  arvendel_package_url_problem("${_url}" _problem)
  string(FIND "${_problem}" "${_expected}" _found)
  if(_found EQUAL -1)
    message("FAIL: ${_url}: expected '${_expected}', got '${_problem}'")
    math(EXPR _failures "${_failures} + 1")
  endif()
endforeach()
if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} package address case(s) failed")
endif()
message("package addresses: all cases passed")
