// What each command prints: as text, or as its members of the JSON document.
#pragma once

#include <ostream>

#include "json_writer.h"
#include "lookups.h"
#include "site_fetcher.h"
#include "site_plugin.h"

namespace arvendel::sitehost {

// "plugin" and "requests", the members every fetching document opens with.
void WritePluginJson(JsonWriter& json, const SitePlugin* plugin, bool withExports);
void WriteRequestsJson(JsonWriter& json, const std::vector<Exchange>& exchanges);

void PrintInfo(std::ostream& out, const SitePlugin& plugin);

void PrintLyrics(std::ostream& out, const LyricsOutcome& outcome);
void WriteLyricsJson(JsonWriter& json, const LyricsOutcome& outcome);

void PrintCovers(std::ostream& out, const CoversOutcome& outcome);
void WriteCoversJson(JsonWriter& json, const CoversOutcome& outcome);

void PrintImage(std::ostream& out, const ImageOutcome& outcome);
void WriteImageJson(JsonWriter& json, const ImageOutcome& outcome);

}  // namespace arvendel::sitehost
