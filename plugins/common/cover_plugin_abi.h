// The exports of a cover plug-in, in the host's argument order. Every output
// buffer belongs to the caller and comes without a size, so each contract
// below states the most that the export writes into each buffer, NUL included;
// nothing is written after the NUL (plugin_abi.h).
// H is the length of GetHost()'s text; an argument marked "ignored" is never
// read but keeps its 4-byte slot. Every export writes all four request outputs
// (url, verb, headers, body) on every call: verb 1 (GET), body empty.
#ifndef ARVENDEL_COVER_PLUGIN_ABI_H
#define ARVENDEL_COVER_PLUGIN_ABI_H

#include "plugin_abi.h"

// Login: the empty request (url, headers, body: 1 byte each).
PLUGIN_API void PLUGIN_CALL Login(char* url, int32_t* verb, char* headers, char* body);
// Logout: the empty request (url, headers, body: 1 byte each).
PLUGIN_API void PLUGIN_CALL Logout(const void* ignored, char* url, int32_t* verb, char* headers,
                                   char* body);
// GetListCoversRequest: the list of covers under letter's first byte; url at most H + 42,
// headers at most H + 41.
PLUGIN_API void PLUGIN_CALL GetListCoversRequest(const char* letter, const void* ignored, char* url,
                                                 int32_t* verb, char* headers, char* body);
#define GET_LIST_COVERS_REQUEST_URL_SIZE(hostLength) ((uint64_t)(hostLength) + 42)
#define GET_LIST_COVERS_REQUEST_HEADERS_SIZE(hostLength) ((uint64_t)(hostLength) + 41)
// ListCovers: cover records of a list page and the next page's request (true); coverList at
// most 5 * strlen(page) + 1, url at most H + 53, headers 1; auxValue set to 0.
PLUGIN_API bool PLUGIN_CALL ListCovers(const char* page, const char* letter, char* coverList,
                                       char* url, int32_t* verb, char* headers, char* body,
                                       int32_t* auxValue);
#define LIST_COVERS_COVER_LIST_SIZE(pageLength) (5 * (uint64_t)(pageLength) + 1)
#define LIST_COVERS_URL_SIZE(hostLength) ((uint64_t)(hostLength) + 53)
// GetSearchCoversRequest: the covers matching searchText; url at most H + strlen(searchText)
// + 55, headers at most H + 30.
PLUGIN_API void PLUGIN_CALL GetSearchCoversRequest(const char* searchText, const void* ignored,
                                                   char* url, int32_t* verb, char* headers,
                                                   char* body);
#define GET_SEARCH_COVERS_REQUEST_URL_SIZE(hostLength, searchTextLength) \
    ((uint64_t)(hostLength) + (uint64_t)(searchTextLength) + 55)
#define GET_SEARCH_COVERS_REQUEST_HEADERS_SIZE(hostLength) ((uint64_t)(hostLength) + 30)
// SearchCovers: a search page, read exactly as ListCovers reads a list page (same bounds).
PLUGIN_API bool PLUGIN_CALL SearchCovers(const char* page, const char* letter, char* coverList,
                                         char* url, int32_t* verb, char* headers, char* body,
                                         int32_t* auxValue);
// GetImageRequest: the view page of the scan coverId; url at most H + strlen(coverId) + 37,
// headers 1.
PLUGIN_API void PLUGIN_CALL GetImageRequest(const char* coverId, const void* ignored1,
                                            const void* ignored2, char* url, int32_t* verb,
                                            char* headers, char* body);
#define GET_IMAGE_REQUEST_URL_SIZE(hostLength, coverIdLength) \
    ((uint64_t)(hostLength) + (uint64_t)(coverIdLength) + 37)
// GetImageURL: the image address of a view page (true) or an empty url (false); url at most
// strlen(page) + 1, headers 1.
PLUGIN_API bool PLUGIN_CALL GetImageURL(const char* page, char* url, int32_t* verb, char* headers,
                                        char* body);
#define GET_IMAGE_URL_URL_SIZE(pageLength) ((uint64_t)(pageLength) + 1)

// The same exports as the host binds them by name.
typedef void(PLUGIN_CALL* LoginFunction)(char*, int32_t*, char*, char*);
typedef void(PLUGIN_CALL* LogoutFunction)(const void*, char*, int32_t*, char*, char*);
typedef void(PLUGIN_CALL* GetListCoversRequestFunction)(const char*, const void*, char*, int32_t*,
                                                        char*, char*);
typedef bool(PLUGIN_CALL* ListCoversFunction)(const char*, const char*, char*, char*, int32_t*,
                                              char*, char*, int32_t*);
typedef void(PLUGIN_CALL* GetSearchCoversRequestFunction)(const char*, const void*, char*, int32_t*,
                                                          char*, char*);
typedef ListCoversFunction SearchCoversFunction;
typedef void(PLUGIN_CALL* GetImageRequestFunction)(const char*, const void*, const void*, char*,
                                                   int32_t*, char*, char*);
typedef bool(PLUGIN_CALL* GetImageURLFunction)(const char*, char*, int32_t*, char*, char*);

#endif
