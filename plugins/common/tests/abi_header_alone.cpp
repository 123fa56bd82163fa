// The same header checks as C++: a host in either language takes the SDK
// headers as they are.
#include "abi_header_alone.c"
