// The binary interface between the host application and its site plug-ins:
// plain C functions with the C calling convention (the caller removes the
// arguments), exported under their undecorated names, nothing else exported.
// Texts are single-byte and NUL-terminated; every output buffer belongs to the
// caller, who passes no size and must provide room for the bound given with
// each export. Boolean results are one byte.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define PLUGIN_API extern "C" __declspec(dllexport)
#define PLUGIN_CALL __cdecl
#else
#define PLUGIN_API extern "C" __attribute__((visibility("default")))
#define PLUGIN_CALL
#endif

// The HTTP method of a request.
enum HttpVerb : std::int32_t {
    HttpVerbPost = 0,
    HttpVerbGet = 1,
    HttpVerbHead = 2,
    HttpVerbPut = 3,
    HttpVerbLink = 4,
    HttpVerbDelete = 5,
    HttpVerbUnlink = 6,
};

// Every request that a plug-in hands to the host is four out-parameters in this
// order: url (text buffer; empty: nothing to fetch), verb (32-bit HttpVerb),
// headers (text buffer; one header line without a line end, or empty) and
// body (text buffer; always empty for the current plug-ins).

// GetHost: the plug-in site's bare host name; the same static text on every call.
PLUGIN_API const char* PLUGIN_CALL GetHost();
// GetLibVersion: the plug-in library's version number, 1.
PLUGIN_API std::int32_t PLUGIN_CALL GetLibVersion();
