/*
 * Writes what a command found in two forms: the Print functions put plain lines on a stream, and
 * the Write functions add members to a JSON document. Each Write function starts with a key, so
 * the caller must have an object open and close it afterwards. An absent song, scan id, next page
 * or image is left out of the text, while the JSON keeps its key and gives null, so a reader of
 * the JSON can count on the same members. Nothing is kept between calls.
 */
#include "reports.h"

namespace arvendel::sitehost {

// A null `plugin` still writes the key, with null as its value. `withExports` adds the two export
// lists; without it neither key appears.
void WritePluginJson(JsonWriter& json, const SitePlugin* plugin, bool withExports) {
    json.Key("plugin");
    if (plugin == nullptr) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("file");
    json.String(plugin->path());
    json.Key("kind");
    if (plugin->kind()) {
        json.String(KindName(*plugin->kind()));
    } else {
        json.Null();
    }
    json.Key("host");
    json.String(plugin->host());
    json.Key("version");
    json.Number(plugin->version());
    if (withExports) {
        json.Key("exports");
        json.BeginArray();
        for (const std::string& name : plugin->exports()) {
            json.String(name);
        }
        json.EndArray();
        // An empty array has two meanings: the plug-in lacks nothing, or it is of no kind and
        // MissingExports had no list to compare with. The null under "kind" tells the second case.
        json.Key("missing");
        json.BeginArray();
        for (const std::string& name : plugin->MissingExports()) {
            json.String(name);
        }
        json.EndArray();
    }
    json.EndObject();
}

// One object for each exchange, in the order the requests were made. Of the body only the length
// is given, and a request that got no answer has an empty string as its status, not null.
void WriteRequestsJson(JsonWriter& json, const std::vector<Exchange>& exchanges) {
    json.Key("requests");
    json.BeginArray();
    for (const Exchange& exchange : exchanges) {
        json.BeginObject();
        json.Key("method");
        json.String(exchange.method);
        json.Key("url");
        json.String(exchange.url);
        json.Key("headers");
        json.String(exchange.headers);
        json.Key("bodyLength");
        json.Number(static_cast<std::int64_t>(exchange.bodyLength));
        json.Key("status");
        json.String(exchange.statusLine);
        json.EndObject();
    }
    json.EndArray();
}

void PrintInfo(std::ostream& out, const SitePlugin& plugin) {
    out << "file: " << plugin.path() << '\n';
    out << "kind: " << (plugin.kind() ? KindName(*plugin.kind()) : "unknown") << '\n';
    out << "host: " << plugin.host() << '\n';
    out << "version: " << plugin.version() << '\n';
    out << "exports:";
    for (const std::string& name : plugin.exports()) {
        out << ' ' << name;
    }
    out << '\n';
    // Kept in a local because MissingExports looks up the names afresh and returns a new vector on
    // each call.
    const std::vector<std::string> missing = plugin.MissingExports();
    if (!missing.empty()) {
        out << "missing:";
        for (const std::string& name : missing) {
            out << ' ' << name;
        }
        out << '\n';
    }
}

// The song and the matches are printed independently, so an outcome with neither prints nothing at
// all.
void PrintLyrics(std::ostream& out, const LyricsOutcome& outcome) {
    if (outcome.found) {
        out << "artist: " << outcome.artist << '\n';
        out << "album: " << outcome.album << '\n';
        out << "title: " << outcome.title << '\n';
        out << "lyrics:\n" << LyricsLines(outcome.lyrics) << '\n';
    }
    for (const std::string& match : outcome.matches) {
        out << match << '\n';
    }
}

void WriteLyricsJson(JsonWriter& json, const LyricsOutcome& outcome) {
    json.Key("song");
    if (outcome.found) {
        json.BeginObject();
        json.Key("artist");
        json.String(outcome.artist);
        json.Key("album");
        json.String(outcome.album);
        json.Key("title");
        json.String(outcome.title);
        json.Key("lyrics");
        // Passed through LyricsLines just as in PrintLyrics, so both forms carry the same lines.
        json.String(LyricsLines(outcome.lyrics));
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("matches");
    json.BeginArray();
    for (const std::string& match : outcome.matches) {
        json.String(match);
    }
    json.EndArray();
}

void PrintCovers(std::ostream& out, const CoversOutcome& outcome) {
    for (const CoverRecord& cover : outcome.covers) {
        out << cover.title << '\n';
        // Unset scan ids differ from ids that are all empty: the first prints the note, the second
        // only the title. The test must also come before the loop, which dereferences the
        // optional.
        if (!cover.scanIds) {
            out << "  (no scan fields)\n";
            continue;
        }
        // The index pairs a scan type with its id, so both arrays must keep the same order.
        for (std::size_t i = 0; i < kScanTypes.size(); ++i) {
            if (!(*cover.scanIds)[i].empty()) {
                out << "  " << kScanTypes[i] << ": " << (*cover.scanIds)[i] << '\n';
            }
        }
    }
    if (!outcome.nextPage.url.empty()) {
        out << "next page: " << outcome.nextPage.url << '\n';
    }
}

void WriteCoversJson(JsonWriter& json, const CoversOutcome& outcome) {
    json.Key("covers");
    json.BeginArray();
    for (const CoverRecord& cover : outcome.covers) {
        json.BeginObject();
        json.Key("title");
        json.String(cover.title);
        json.Key("scans");
        if (cover.scanIds) {
            json.BeginObject();
            // Unlike the text, this names every scan type, with null for an empty id; "scans"
            // itself is null when the record had no scan fields.
            for (std::size_t i = 0; i < kScanTypes.size(); ++i) {
                json.Key(kScanTypes[i]);
                if ((*cover.scanIds)[i].empty()) {
                    json.Null();
                } else {
                    json.String((*cover.scanIds)[i]);
                }
            }
            json.EndObject();
        } else {
            json.Null();
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("pages");
    json.Number(outcome.pages);
    json.Key("next");
    if (outcome.nextPage.url.empty()) {
        json.Null();
    } else {
        json.String(outcome.nextPage.url);
    }
}

void PrintImage(std::ostream& out, const ImageOutcome& outcome) {
    if (outcome.found) {
        out << outcome.file << ": " << outcome.bytes << " bytes from " << outcome.imageUrl << '\n';
    }
}

void WriteImageJson(JsonWriter& json, const ImageOutcome& outcome) {
    json.Key("image");
    if (!outcome.found) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("url");
    json.String(outcome.imageUrl);
    json.Key("file");
    json.String(outcome.file);
    json.Key("bytes");
    json.Number(static_cast<std::int64_t>(outcome.bytes));
    json.EndObject();
}

}  // namespace arvendel::sitehost
