// The binary interface between the host application and its site plug-ins:
// plain C functions with the C calling convention (the caller removes the
// arguments), exported under their undecorated names, nothing else exported.
// Texts are single-byte and NUL-terminated; every output buffer belongs to the
// caller, who passes no size and must provide room for the bound given with
// each export. An export writes into an output its text and the NUL that ends
// it, and nothing after that NUL: a bound is the room of the longest text, not
// space that an export may use beyond its text. Boolean results are one byte.
//
// This header and the two export lists that include it compile on their own,
// as C (C99 or later) and as C++, so that a host written in either can take
// them as they are.
#ifndef ARVENDEL_PLUGIN_ABI_H
#define ARVENDEL_PLUGIN_ABI_H

#ifdef __cplusplus
#include <stdint.h>
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#endif

#ifdef __cplusplus
#define PLUGIN_LINKAGE extern "C"
#else
#define PLUGIN_LINKAGE extern
#endif

#if defined(_WIN32)
#define PLUGIN_API PLUGIN_LINKAGE __declspec(dllexport)
#define PLUGIN_CALL __cdecl
#else
#define PLUGIN_API PLUGIN_LINKAGE __attribute__((visibility("default")))
#define PLUGIN_CALL
#endif

// The HTTP method of a request, passed as a 32-bit integer. C++ fixes the
// enumeration's type to that; C gives it int, which is 32 bits on every
// target the plug-ins are built for.
#ifdef __cplusplus
enum HttpVerb : int32_t {
#else
enum HttpVerb {
#endif
    HttpVerbPost = 0,
    HttpVerbGet = 1,
    HttpVerbHead = 2,
    HttpVerbPut = 3,
    HttpVerbLink = 4,
    HttpVerbDelete = 5,
    HttpVerbUnlink = 6
};
#ifndef __cplusplus
typedef enum HttpVerb HttpVerb;
#endif

// Every request that a plug-in hands to the host is four out-parameters in this
// order: url (text buffer; empty: nothing to fetch), verb (32-bit HttpVerb),
// headers (text buffer; one header line without a line end, or empty) and
// body (text buffer; always empty for the current plug-ins).

// GetHost: the plug-in site's bare host name; the same static text on every call.
PLUGIN_API const char* PLUGIN_CALL GetHost(void);
// GetLibVersion: the plug-in library's version number, 1.
PLUGIN_API int32_t PLUGIN_CALL GetLibVersion(void);

// The same exports as the host binds them by name.
typedef const char*(PLUGIN_CALL* GetHostFunction)(void);
typedef int32_t(PLUGIN_CALL* GetLibVersionFunction)(void);

#endif
