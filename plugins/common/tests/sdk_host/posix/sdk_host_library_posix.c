/* POSIX platform code: the C host's plug-ins loaded with dlopen. */
#include <dlfcn.h>
#include <string.h>

#include "../sdk_host_library.h"

void* OpenPlugin(const char* path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void (*BindExport(void* library, const char* name))(void) {
    /* A function's address as data: the one cast C leaves to POSIX. */
    void (*function)(void) = 0;
    void* address = dlsym(library, name);
    memcpy(&function, &address, sizeof function);
    return function;
}
