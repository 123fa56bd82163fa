// The binary interface between the host application and its site plug-ins:
// plain C functions with the C calling convention (the caller removes the
// arguments), exported under their undecorated names, nothing else exported.
// Texts are single-byte and NUL-terminated; every output buffer belongs to the
// caller, who passes no size and must provide room for the bound given with
// each export: a macro of the export list, or a static inline function where
// the bound depends on the page's content, both in uint64_t arithmetic so that
// no bound wraps for a page that fits in memory. An export writes into an
// output its text and the NUL that ends it, and nothing after that NUL: a
// bound is the room of the longest text, not space that an export may use
// beyond its text. Boolean results are one byte.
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

// The HTTP methods of requests, one entry each: X(name, code, method text).
// The enumeration below and HttpVerbMethod are made from this table, and a
// host may make its own from it.
#define PLUGIN_HTTP_VERBS(X) \
    X(Post, 0, "POST")       \
    X(Get, 1, "GET")         \
    X(Head, 2, "HEAD")       \
    X(Put, 3, "PUT")         \
    X(Link, 4, "LINK")       \
    X(Delete, 5, "DELETE")   \
    X(Unlink, 6, "UNLINK")

// The HTTP method of a request, passed as a 32-bit integer. C++ fixes the
// enumeration's type to that; C gives it int, which is 32 bits on every
// target the plug-ins are built for.
#define PLUGIN_HTTP_VERB_ENUMERATOR(name, code, method) HttpVerb##name = code,
#ifdef __cplusplus
enum HttpVerb : int32_t {
#else
enum HttpVerb {
#endif
    PLUGIN_HTTP_VERBS(PLUGIN_HTTP_VERB_ENUMERATOR)
};
#undef PLUGIN_HTTP_VERB_ENUMERATOR
#ifndef __cplusplus
typedef enum HttpVerb HttpVerb;
#endif

// HttpVerbMethod: the method text of a verb code ("GET" for 1), or NULL for a
// code that is not in the table.
#define PLUGIN_HTTP_VERB_CASE(name, code, method) \
    case code:                                    \
        return method;
static inline const char* HttpVerbMethod(int32_t verb) {
    switch (verb) {
        PLUGIN_HTTP_VERBS(PLUGIN_HTTP_VERB_CASE)
        default:
            return 0;
    }
}
#undef PLUGIN_HTTP_VERB_CASE

// The room of an output that stays empty (the headers and body that the
// contracts call "always empty", and the outputs of the empty requests): its
// NUL.
#define PLUGIN_EMPTY_TEXT_SIZE 1
// Separates the entries of a list in an output (the lyrics plug-ins' address
// lists, the cover plug-in's cover records).
#define PLUGIN_ITEM_SEPARATOR '\x01'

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
