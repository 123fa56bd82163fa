/* Windows platform code: the C host's plug-ins loaded with LoadLibraryA. */
#include <windows.h>

#include "../sdk_host_library.h"

void* OpenPlugin(const char* path) {
    return (void*)LoadLibraryA(path);
}

void (*BindExport(void* library, const char* name))(void) {
    return (void (*)(void))GetProcAddress((HMODULE)library, name);
}
