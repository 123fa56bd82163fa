/* A host written in C against nothing but the SDK headers, as a host
 * developer takes them from a release: it loads the three plug-ins, gives
 * every output exactly the room that the headers' bounds say, with guard
 * bytes after it, and calls every export, the parsers on each page named on
 * the command line. Any output without its NUL inside its room, or with a
 * byte written after its NUL, and any verb outside the verb table is a
 * failure.
 *
 *   sdk_host WSL_LINNET WSL_PLOVER WCC_HERON PAGE...   (the plug-ins' files)
 *
 * Exit status 0: every call kept to its bounds; 1: a call did not; 2: usage,
 * or a plug-in, export or page that cannot be had. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cover_plugin_abi.h"
#include "lyrics_plugin_abi.h"
#include "sdk_host_library.h"

/* The fill is nonzero, so a buffer that a call never touches holds no NUL and fails in Check.
   Sixteen guard bytes let a short overrun land in memory that belongs to the host, where it can be
   seen and reported. */
enum { kGuardBytes = 16, kFill = 0xA5 };

/* Counts broken bounds over all plug-ins; main turns a nonzero count into exit status 1. Trouble
   in the setup does not count here but ends the program at once with status 2. */
static int failures;

/* One output buffer: its room as the bound gives it, then the guard. */
typedef struct {
    const char* name;
    uint64_t room;
    /* Owned from Give until Check, which frees it and sets it to NULL. Kept as unsigned char so
       that a filled byte compares equal to kFill even where plain char is signed. */
    unsigned char* bytes;
} Output;

/* Allocates and fills one output. It ends the program when there is no memory, so callers use the
   buffer without a test. Each Give needs one Check afterwards, which frees the buffer. */
static void Give(Output* output, const char* name, uint64_t room) {
    output->name = name;
    output->room = room;
    /* The room is 64 bits wide but size_t may be narrower, so the limit is tested before the cast
       and the addition. A room too large for both takes the same path as a failed malloc instead
       of wrapping to a small block. */
    output->bytes = room <= SIZE_MAX - kGuardBytes ? malloc((size_t)room + kGuardBytes) : NULL;
    if (output->bytes == NULL) {
        fprintf(stderr, "sdk_host: no memory for %s (%llu bytes)\n", name,
                (unsigned long long)room);
        exit(2);
    }
    memset(output->bytes, kFill, (size_t)room + kGuardBytes);
}

static char* Text(Output* output) {
    return (char*)output->bytes;
}

/* Checks the text of `output` after `call` and frees it. */
static void Check(Output* output, const char* call) {
    /* The search stops at the room, so a NUL that the call put into the guard counts as missing. */
    const unsigned char* nul = memchr(output->bytes, 0, (size_t)output->room);
    const unsigned char* end = output->bytes + output->room + kGuardBytes;
    const unsigned char* byte;
    if (nul == NULL) {
        fprintf(stderr, "FAIL %s: %s has no NUL within its %llu bytes\n", call, output->name,
                (unsigned long long)output->room);
        ++failures;
    } else {
        /* Everything after the first NUL must still be fill, the unused room as well as the guard.
           With a room of 8 and the text "abc", the NUL is at 3 and bytes 4 to 23 are compared. */
        for (byte = nul + 1; byte < end; ++byte) {
            if (*byte != kFill) {
                fprintf(stderr, "FAIL %s: %s written %ld bytes after its NUL (room %llu)\n", call,
                        output->name, (long)(byte - nul), (unsigned long long)output->room);
                ++failures;
                /* One stray byte is enough: an output adds at most one failure, reported at the
                   first changed byte. */
                break;
            }
        }
    }
    free(output->bytes);
    output->bytes = NULL;
}

/* The request outputs of one call: url of the room given, the rest empty. */
typedef struct {
    Output url, headers, body;
    int32_t verb;
} Request;

/* Prepares the three text outputs and resets the verb, so that a value left by an earlier call on
   the same Request cannot pass for this call's. CheckRequest must follow before the Request is
   given again, or its buffers leak. */
static void GiveRequest(Request* request, uint64_t urlRoom, uint64_t headersRoom) {
    Give(&request->url, "url", urlRoom);
    Give(&request->headers, "headers", headersRoom);
    Give(&request->body, "body", PLUGIN_EMPTY_TEXT_SIZE);
    request->verb = -1;
}

static void CheckRequest(Request* request, const char* call) {
    Check(&request->url, call);
    Check(&request->headers, call);
    Check(&request->body, call);
    if (HttpVerbMethod(request->verb) == NULL) {
        fprintf(stderr, "FAIL %s: verb %ld is not in the verb table\n", call, (long)request->verb);
        ++failures;
    }
}

/* Looks up an export and ends the program with status 2 if it is missing, so the callers use the
   result without a null test. */
static void* Bind(void* library, const char* plugin, const char* name) {
    void (*function)(void) = BindExport(library, name);
    void* address;
    if (function == NULL) {
        fprintf(stderr, "sdk_host: %s does not export %s\n", plugin, name);
        exit(2);
    }
    /* Copied byte by byte because ISO C defines no cast from a function pointer to void*. This
       needs both pointer kinds to have the same size, as they do on POSIX and Windows. */
    memcpy(&address, &function, sizeof address);
    return address;
}
/* Goes through uintptr_t because C lets an integer become a function pointer but not a void*.
   Nothing checks that `type` matches the export's real signature; the caller has to name the right
   one. */
#define BIND(type, library, plugin, name) ((type)(uintptr_t)Bind(library, plugin, name))

/* The library is never unloaded, so the functions bound from it stay callable until the process
   ends. */
static void* Open(const char* path) {
    void* library = OpenPlugin(path);
    if (library == NULL) {
        fprintf(stderr, "sdk_host: cannot load %s\n", path);
        exit(2);
    }
    return library;
}

/* Returns the whole file as a NUL-terminated text that the caller frees. The bounds are taken from
   strlen, so a page with a NUL byte inside counts as ending there. */
static char* ReadPage(const char* path) {
    FILE* file = fopen(path, "rb");
    char* page;
    long length;
    /* The operands must stay in this order, as each relies on those before it: the length comes
       from the end position, the block from the length, and the read from both. An empty file
       passes with length 0 and a block of one byte, and becomes the empty text. */
    if (file == NULL || fseek(file, 0, SEEK_END) != 0 || (length = ftell(file)) < 0 ||
        fseek(file, 0, SEEK_SET) != 0 || (page = malloc((size_t)length + 1)) == NULL ||
        fread(page, 1, (size_t)length, file) != (size_t)length) {
        fprintf(stderr, "sdk_host: cannot read %s\n", path);
        exit(2);
    }
    fclose(file);
    page[length] = '\0';
    return page;
}

/* Texts for the requests: none, a usual one, and a long one. */
static const char* requestTexts[3];

/* Runs one lyrics plug-in through nine requests and two parses of each page. The two lyrics
   plug-ins differ here only in `requestUrlSize`, the bound for the request's url. */
static void LyricsPlugin(const char* plugin, int pageCount, char** pages,
                         uint64_t (*requestUrlSize)(uint64_t, uint64_t, uint64_t)) {
    void* library = Open(plugin);
    GetHostFunction getHost = BIND(GetHostFunction, library, plugin, "GetHost");
    GetLyricsRequestFunction getLyricsRequest =
        BIND(GetLyricsRequestFunction, library, plugin, "GetLyricsRequest");
    GetLyricsFunction getLyrics = BIND(GetLyricsFunction, library, plugin, "GetLyrics");
    /* The url bounds below build on the length of the host name that the plug-in itself reports. */
    const uint64_t host = strlen(getHost());
    int i, j, allowList;
    for (i = 0; i < 3; ++i) {
        for (j = 0; j < 3; ++j) {
            Request request;
            /* `i` picks the title and `j` the artist, in the order that both the bound and the
               export take them. The pairs run from both empty to both 300 characters long. */
            GiveRequest(&request,
                        requestUrlSize(host, strlen(requestTexts[i]), strlen(requestTexts[j])),
                        PLUGIN_EMPTY_TEXT_SIZE);
            getLyricsRequest(requestTexts[i], requestTexts[j], Text(&request.url), &request.verb,
                             Text(&request.headers), Text(&request.body));
            CheckRequest(&request, "GetLyricsRequest");
        }
    }
    for (i = 0; i < pageCount; ++i) {
        for (allowList = 0; allowList <= 1; ++allowList) {
            /* Depends on the page's length alone, so the four song texts get the same room whether
               or not lists are allowed. */
            const uint64_t field = LYRICS_FIELD_SIZE(strlen(pages[i]));
            Output artist, album, title, lyrics;
            Request request;
            Give(&artist, "artist", field);
            Give(&album, "album", field);
            Give(&title, "title", field);
            Give(&lyrics, "lyrics", field);
            GiveRequest(&request, LyricsUrlSize(pages[i], host), PLUGIN_EMPTY_TEXT_SIZE);
            getLyrics(pages[i], Text(&artist), Text(&album), Text(&title), Text(&lyrics),
                      Text(&request.url), (uint8_t)allowList, &request.verb, Text(&request.headers),
                      Text(&request.body));
            Check(&artist, "GetLyrics");
            Check(&album, "GetLyrics");
            Check(&title, "GetLyrics");
            Check(&lyrics, "GetLyrics");
            CheckRequest(&request, "GetLyrics");
        }
    }
}

/* Brings this plug-in's bound into the form that LyricsPlugin takes as a parameter. The order
   host, title, artist has to match the call there. */
static uint64_t LinnetRequestUrlSize(uint64_t host, uint64_t title, uint64_t artist) {
    return WSL_LINNET_REQUEST_URL_SIZE(host, title, artist);
}

static uint64_t PloverRequestUrlSize(uint64_t host, uint64_t title, uint64_t artist) {
    return WSL_PLOVER_REQUEST_URL_SIZE(host, title, artist);
}

/* Runs the cover plug-in through its exports: login and logout first, then the request builders,
   then the parsers on each page. One Request serves all calls, given afresh before each and
   checked right after it. */
static void CoverPlugin(const char* plugin, int pageCount, char** pages) {
    void* library = Open(plugin);
    GetHostFunction getHost = BIND(GetHostFunction, library, plugin, "GetHost");
    LoginFunction login = BIND(LoginFunction, library, plugin, "Login");
    LogoutFunction logout = BIND(LogoutFunction, library, plugin, "Logout");
    GetListCoversRequestFunction getListCoversRequest =
        BIND(GetListCoversRequestFunction, library, plugin, "GetListCoversRequest");
    /* The two parsers take the same arguments and have the same bounds, so one loop calls both.
       The entries filled in below must keep the order of `parserNames`, or failures are reported
       under the wrong name. */
    ListCoversFunction parsers[2];
    const char* parserNames[2] = {"ListCovers", "SearchCovers"};
    GetSearchCoversRequestFunction getSearchCoversRequest =
        BIND(GetSearchCoversRequestFunction, library, plugin, "GetSearchCoversRequest");
    GetImageRequestFunction getImageRequest =
        BIND(GetImageRequestFunction, library, plugin, "GetImageRequest");
    GetImageURLFunction getImageUrl = BIND(GetImageURLFunction, library, plugin, "GetImageURL");
    const uint64_t host = strlen(getHost());
    const char* letters[] = {"a", "Z", "0", ""};
    Request request;
    int i, parser;
    parsers[0] = BIND(ListCoversFunction, library, plugin, "ListCovers");
    parsers[1] = BIND(SearchCoversFunction, library, plugin, "SearchCovers");

    GiveRequest(&request, PLUGIN_EMPTY_TEXT_SIZE, PLUGIN_EMPTY_TEXT_SIZE);
    login(Text(&request.url), &request.verb, Text(&request.headers), Text(&request.body));
    CheckRequest(&request, "Login");
    GiveRequest(&request, PLUGIN_EMPTY_TEXT_SIZE, PLUGIN_EMPTY_TEXT_SIZE);
    logout(NULL, Text(&request.url), &request.verb, Text(&request.headers), Text(&request.body));
    CheckRequest(&request, "Logout");
    for (i = 0; i < 4; ++i) {
        /* These bounds take only the host's length, so the same room has to do for all four
           letters, the empty one included. */
        GiveRequest(&request, GET_LIST_COVERS_REQUEST_URL_SIZE(host),
                    GET_LIST_COVERS_REQUEST_HEADERS_SIZE(host));
        getListCoversRequest(letters[i], NULL, Text(&request.url), &request.verb,
                             Text(&request.headers), Text(&request.body));
        CheckRequest(&request, "GetListCoversRequest");
    }
    for (i = 0; i < 3; ++i) {
        const uint64_t text = strlen(requestTexts[i]);
        GiveRequest(&request, GET_SEARCH_COVERS_REQUEST_URL_SIZE(host, text),
                    GET_SEARCH_COVERS_REQUEST_HEADERS_SIZE(host));
        getSearchCoversRequest(requestTexts[i], NULL, Text(&request.url), &request.verb,
                               Text(&request.headers), Text(&request.body));
        CheckRequest(&request, "GetSearchCoversRequest");
        GiveRequest(&request, GET_IMAGE_REQUEST_URL_SIZE(host, text), PLUGIN_EMPTY_TEXT_SIZE);
        getImageRequest(requestTexts[i], NULL, NULL, Text(&request.url), &request.verb,
                        Text(&request.headers), Text(&request.body));
        CheckRequest(&request, "GetImageRequest");
    }
    for (i = 0; i < pageCount; ++i) {
        const uint64_t length = strlen(pages[i]);
        for (parser = 0; parser < 2; ++parser) {
            Output coverList;
            /* A number rather than a text, so it has no room to check; the call only needs
               somewhere to store it. */
            int32_t auxValue = -1;
            Give(&coverList, "coverList", LIST_COVERS_COVER_LIST_SIZE(length));
            GiveRequest(&request, LIST_COVERS_URL_SIZE(host), PLUGIN_EMPTY_TEXT_SIZE);
            parsers[parser](pages[i], "a", Text(&coverList), Text(&request.url), &request.verb,
                            Text(&request.headers), Text(&request.body), &auxValue);
            Check(&coverList, parserNames[parser]);
            CheckRequest(&request, parserNames[parser]);
        }
        /* The address found in a page is bounded by the page's length, without the host's. */
        GiveRequest(&request, GET_IMAGE_URL_URL_SIZE(length), PLUGIN_EMPTY_TEXT_SIZE);
        getImageUrl(pages[i], Text(&request.url), &request.verb, Text(&request.headers),
                    Text(&request.body));
        CheckRequest(&request, "GetImageURL");
    }
}

int main(int argc, char** argv) {
    char** pages;
    char longText[301];
    int i;
    /* The program name, three plug-ins and at least one page make five arguments. Pages begin at
       argv[4], hence the `argc - 4` below. */
    if (argc < 5) {
        fprintf(stderr, "usage: sdk_host WSL_LINNET WSL_PLOVER WCC_HERON PAGE...\n");
        return 2;
    }
    memset(longText, 'x', sizeof longText - 1);
    longText[sizeof longText - 1] = '\0';
    /* The texts are used only while main runs, so pointing at its local `longText` is sound. */
    requestTexts[0] = "";
    requestTexts[1] = "Night Train";
    requestTexts[2] = longText;
    pages = malloc(sizeof *pages * (size_t)(argc - 4));
    if (pages == NULL) {
        return 2;
    }
    /* All pages are read before a plug-in is loaded, so an unreadable page ends the run before any
       call is made. */
    for (i = 4; i < argc; ++i) {
        pages[i - 4] = ReadPage(argv[i]);
    }
    /* Each file must be paired with its own url bound, so the order of the arguments matters. */
    LyricsPlugin(argv[1], argc - 4, pages, LinnetRequestUrlSize);
    LyricsPlugin(argv[2], argc - 4, pages, PloverRequestUrlSize);
    CoverPlugin(argv[3], argc - 4, pages);
    for (i = 0; i < argc - 4; ++i) {
        free(pages[i]);
    }
    free(pages);
    if (failures != 0) {
        fprintf(stderr, "sdk_host: %d failure(s)\n", failures);
        return 1;
    }
    printf("sdk_host: every output kept to its bound on %d page(s)\n", argc - 4);
    return 0;
}
