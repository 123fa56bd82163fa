/*
 * Holds the usage text as one string literal, which RunSiteHost prints unchanged for the help
 * command before it returns status 0. Nothing in it is computed, so it has to be kept in step by
 * hand with the code it describes.
 */
#include "command_line.h"

namespace arvendel::sitehost {

// Several statements here repeat facts that live elsewhere. The synopses and options mirror the
// entries of kCommands, the exit statuses mirror the ExitStatus enum, and the JSON members mirror
// Run::WriteJson and each entry's writeJson. The 8 follow-up requests stand for kFollowUpLimit,
// which FollowUps::Next enforces: the first request and eight more make nine, and a tenth is
// refused. A change to any of these needs the same change in the text, as no compile-time check
// links them.
const char* HelpText() {
    // A raw literal: every space and line break between the parentheses is printed as it stands,
    // so the columns are aligned with spaces and long lines are broken by hand. The text starts
    // right after the opening parenthesis to avoid an empty first line, and its last line break
    // leaves the shell prompt on a line of its own. Quotes and backslashes need no escape, but a
    // closing parenthesis directly followed by a double quote would end the literal early. The
    // pointer refers to static storage, so callers must not free it.
    return R"(usage: sitehost [OPTIONS] COMMAND PLUGIN ARGS...

Loads a site plug-in (wsl_* lyrics, wcc_* covers) by its path, sends the
requests it builds through the transfer engine and prints what it found.

Commands:
  info PLUGIN                       the file, the kind, GetHost, GetLibVersion
                                    and the exports
  lyrics PLUGIN ARTIST TITLE        the song's artist, album, title and lyrics;
                                    a list of matches is followed at its first
                                    address, with --list printed instead
  covers PLUGIN LETTER              the covers filed under LETTER with their
                                    scan ids by type (--pages N: up to N pages,
                                    default 1)
  search-covers PLUGIN TEXT         the same for a search text
  image PLUGIN SCAN_ID --output FILE
                                    the scan's view page, then its image into
                                    FILE (progress on a terminal)
  parse PLUGIN EXPORT PAGE_FILE [ARGS...]
                                    offline: one parser on a saved response
                                    text (header block and body), every output
                                    printed; EXPORT and its ARGS:
                                      GetLyrics [ALLOW_LIST]  (0 or 1, default 1)
                                      ListCovers LETTER
                                      SearchCovers LETTER
                                      GetImageURL

Options:
  --json        one JSON document on standard output instead of text
  --connect-to HOST1:PORT1:HOST2:PORT2
                requests for HOST1:PORT1 are connected to HOST2:PORT2, the
                address and the Host header unchanged; an empty field matches
                any host or port (or keeps the address's own); may be repeated.
                http addresses on both builds, https on Linux; on Windows a
                route that matches an https address is a usage error, since
                the certificate is checked against the name connected to
  --verbose     each request (method, address, extra headers, body length) and
                each response's status line on standard error
  --list, --pages N, --output FILE   as the commands say
  --help        this text

A lookup follows the plug-in's follow-up requests; it stops after 8 of them
(the first request and 8 more). A response text over 64 MiB is refused. Each
plug-in output gets the room its interface states for the page at hand; a
plug-in that writes past it or leaves an output without a NUL is reported and
its outputs are not read. Texts are printed as the plug-in gives them.

Exit status:
  0  something was found       1  the site had nothing
  2  usage error               3  network failure, HTTP error status, or a
                                  response refused (message on standard error)
  4  the plug-in cannot be loaded, is of the wrong kind, lacks an export or
     misbehaved

JSON (--json): one object. Texts are taken as Windows-1252 and written as
UTF-8. Every document has
  "command"     the command word
  "plugin"      {"file", "kind" ("lyrics", "covers" or null), "host",
                "version"}, or null when it could not be loaded
  "requests"    every request sent, in order: {"method", "url", "headers",
                "bodyLength", "status" (the status line, "" when none came)}
  "exitStatus"  the exit status
  "error"       the message of a failure, or null
and, by command (present also when a failure ended the lookup early):
  info          "plugin" also has "exports" (every exported function) and
                "missing" (the exports of its kind that it lacks)
  lyrics        "song": {"artist", "album", "title", "lyrics"} or null, the
                lyrics with a line end for each paragraph token;
                "matches": the addresses of a list (with --list), else []
  covers, search-covers
                "covers": [{"title", "scans": {"Front", "Inlay", "Back",
                "CD"}}], a scan the cover lacks null, "scans" null for a record
                cut short to its title; "pages": the pages fetched; "next": the
                address of the next page, or null
  image         "image": {"url", "file", "bytes"} or null
  parse         "export"; "outputs": every output as the plug-in wrote it
                ("result", the texts, "verb", and "auxValue" for the cover
                lists)
)";
}

}  // namespace arvendel::sitehost
