// GetLyrics of wsl_linnet and wsl_plover through the loaded libraries, on a
// page of each kind at 1 MiB and 8 MiB, and one strlen over the same page as
// the baseline. A linear parser takes at most 12 times as long on the larger
// page, and at most 10 times one strlen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "lyrics_bench_pages.h"
#include "lyrics_plugin_abi.h"
#include "plugin_loader.h"

namespace {

using plugins::testsupport::PluginLibrary;

using PageMaker = std::string (*)(std::size_t);

const PluginLibrary& Linnet() {
    static const PluginLibrary library(WSL_LINNET_PATH);
    return library;
}

const PluginLibrary& Plover() {
    static const PluginLibrary library(WSL_PLOVER_PATH);
    return library;
}

void RunGetLyrics(benchmark::State& state, const PluginLibrary& library, PageMaker makePage) {
    const auto getLyrics = library.Bind<GetLyricsFunction>("GetLyrics");
    const std::string page = makePage(static_cast<std::size_t>(state.range(0)));
    const std::size_t n = page.size();
    // The outputs sized to the contract for well-formed links.
    std::vector<char> artist(n + 1), album(n + 1), title(n + 1), lyrics(n + 1);
    std::vector<char> url(2 * n + (n / 50 + 2) * 128), headers(1), body(1);
    std::int32_t verb = -1;
    for (auto _ : state) {
        const bool found =
            getLyrics(page.c_str(), artist.data(), album.data(), title.data(), lyrics.data(),
                      url.data(), 1, &verb, headers.data(), body.data());
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.counters["lyrics"] = static_cast<double>(std::strlen(lyrics.data()));
    state.counters["url"] = static_cast<double>(std::strlen(url.data()));
}

void RunStrlen(benchmark::State& state, PageMaker makePage) {
    const std::string page = makePage(static_cast<std::size_t>(state.range(0)));
    const char* text = page.c_str();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(std::strlen(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// Each page kind: the parser, then strlen over the same page.
#define LYRICS_PAGE(library, page)                   \
    void page(benchmark::State& state) {             \
        RunGetLyrics(state, library(), bench::page); \
    }                                                \
    void Strlen##page(benchmark::State& state) {     \
        RunStrlen(state, bench::page);               \
    }

LYRICS_PAGE(Linnet, LinnetSongPage)
LYRICS_PAGE(Linnet, LinnetListPage)
LYRICS_PAGE(Plover, PloverPrintPage)
LYRICS_PAGE(Plover, PloverResultsPage)
LYRICS_PAGE(Linnet, LinnetSongPageInMarkup)
LYRICS_PAGE(Linnet, LinnetListPageInMarkup)
LYRICS_PAGE(Plover, PloverPrintPageInMarkup)
LYRICS_PAGE(Plover, PloverResultsPageInMarkup)

constexpr std::int64_t kMiB = 1 << 20;

#define LYRICS_BENCHMARK(name) \
    BENCHMARK(name)->Arg(kMiB)->Arg(8 * kMiB)->Unit(benchmark::kMicrosecond)

LYRICS_BENCHMARK(LinnetSongPage);
LYRICS_BENCHMARK(StrlenLinnetSongPage);
LYRICS_BENCHMARK(LinnetListPage);
LYRICS_BENCHMARK(StrlenLinnetListPage);
LYRICS_BENCHMARK(PloverPrintPage);
LYRICS_BENCHMARK(StrlenPloverPrintPage);
LYRICS_BENCHMARK(PloverResultsPage);
LYRICS_BENCHMARK(StrlenPloverResultsPage);
LYRICS_BENCHMARK(LinnetSongPageInMarkup);
LYRICS_BENCHMARK(StrlenLinnetSongPageInMarkup);
LYRICS_BENCHMARK(LinnetListPageInMarkup);
LYRICS_BENCHMARK(StrlenLinnetListPageInMarkup);
LYRICS_BENCHMARK(PloverPrintPageInMarkup);
LYRICS_BENCHMARK(StrlenPloverPrintPageInMarkup);
LYRICS_BENCHMARK(PloverResultsPageInMarkup);
LYRICS_BENCHMARK(StrlenPloverResultsPageInMarkup);

}  // namespace

BENCHMARK_MAIN();
