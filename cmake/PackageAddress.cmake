# The package address Update fetches: any http:// or https:// address with a
# host (a name, an IPv4 address or an IPv6 address in brackets), an optional
# port and any path and query. It goes into a C string, so it holds no
# blank, double quote or backslash.
#
# arvendel_package_url_problem(URL OUT_VAR): OUT_VAR is what is wrong with URL,
# or empty when nothing is.
function(arvendel_package_url_problem url outVar)
  set(_problem "")
  if(NOT url MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://")
    set(_problem "ARVENDEL_PACKAGE_URL must be an http:// or https:// address (it is \"${url}\")")
  elseif(NOT url MATCHES "^[A-Za-z]+://([^/?#@]*@)?(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._~%-]+)(:[0-9]+)?([/?#].*)?$")
    set(_problem "ARVENDEL_PACKAGE_URL must name a host (it is \"${url}\")")
  elseif(url MATCHES "[ \"\\\\]")
    set(_problem "ARVENDEL_PACKAGE_URL must not hold a blank, a double quote or a backslash")
  endif()
  set(${outVar} "${_problem}" PARENT_SCOPE)
endfunction()
