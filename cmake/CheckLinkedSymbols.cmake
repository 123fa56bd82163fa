# cmake -DNM=<nm> -DBINARY=<file> -DPRESENT=<names> -DABSENT=<names> -P CheckLinkedSymbols.cmake
#
# Fails unless every name in PRESENT and none in ABSENT is among the binary's
# symbols (demangled, ';'-separated lists). A PRESENT name keeps the check
# honest: a stripped or unreadable binary fails instead of passing unseen.
execute_process(COMMAND ${NM} -C ${BINARY}
                OUTPUT_VARIABLE symbols
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read the symbols of ${BINARY}")
endif()
foreach(name IN LISTS PRESENT)
  string(FIND "${symbols}" "${name}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${BINARY} lacks ${name}: the check cannot see its symbols")
  endif()
endforeach()
foreach(name IN LISTS ABSENT)
  string(FIND "${symbols}" "${name}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${BINARY} holds ${name}, which it must not link")
  endif()
endforeach()
message(STATUS "${BINARY}: ${PRESENT} present, ${ABSENT} absent")
