// Times the built plug-ins' page parsers, loaded as the host loads them, on
// large pages of every kind, next to one strlen over the same page. Unlike
// the Google Benchmark programs it needs nothing but the standard library, so
// it runs on the Windows build too (under Wine), where the DLLs that the host
// loads are measured.
//
//     plugin_timing [ROUNDS [FOLDER]]
//
// For each page of 1 MiB and 8 MiB: the best time of a call over ROUNDS
// rounds (default 7), the best strlen, their ratio, and for 8 MiB the time
// against that of 1 MiB (at most 12 for a parser that is linear). FOLDER
// holds the plug-ins to time instead of the ones built beside the program,
// for example a copy of an earlier build.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cover_bench_pages.h"
#include "cover_plugin_abi.h"
#include "lyrics_bench_pages.h"
#include "lyrics_plugin_abi.h"
#include "plugin_hosts.h"
#include "plugin_loader.h"

namespace {

using plugins::testsupport::LibraryInFolder;
using plugins::testsupport::PluginLibrary;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1 << 20;

// The best time of one call of `run`, in microseconds: each round repeats it
// for at least 50 ms, so that the clock's resolution does not count.
double BestMicroseconds(const std::function<void()>& run, int rounds) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        std::size_t calls = 0;
        const Clock::time_point start = Clock::now();
        Clock::duration elapsed{};
        do {
            run();
            ++calls;
            elapsed = Clock::now() - start;
        } while (elapsed < std::chrono::milliseconds(50));
        const double each =
            std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(calls);
        best = std::min(best, each);
    }
    return best;
}

// Keeps the compiler from dropping a result.
volatile std::size_t sink;

double StrlenMicroseconds(const std::string& page, int rounds) {
    const char* volatile text = page.c_str();
    return BestMicroseconds([&] { sink = std::strlen(text); }, rounds);
}

struct Row {
    std::string name;
    double small = 0;  // 1 MiB: the parser, in microseconds
    double smallStrlen = 0;
    double large = 0;  // 8 MiB
    double largeStrlen = 0;
};

void Print(const Row& row) {
    std::printf("%-28s %9.1f us %6.1fx strlen   %10.1f us %6.1fx strlen   8/1 MiB %5.1fx\n",
                row.name.c_str(), row.small, row.small / row.smallStrlen, row.large,
                row.large / row.largeStrlen, row.large / row.small);
    std::fflush(stdout);
}

// One GetLyrics call on `page`, with a generous url buffer.
double TimeLyrics(GetLyricsFunction getLyrics, const std::string& page, int rounds) {
    const std::size_t n = page.size();
    std::vector<char> artist(n + 1), album(n + 1), title(n + 1), lyrics(n + 1);
    std::vector<char> url(2 * n + (n / 50 + 2) * 128), headers(1), body(1);
    std::int32_t verb = -1;
    return BestMicroseconds(
        [&] {
            sink = getLyrics(page.c_str(), artist.data(), album.data(), title.data(), lyrics.data(),
                             url.data(), 1, &verb, headers.data(), body.data());
        },
        rounds);
}

double TimeListCovers(ListCoversFunction listCovers, const std::string& page, int rounds) {
    std::vector<char> coverList(5 * page.size() + 1);
    char url[512], headers[8], body[8];
    std::int32_t verb = 0, auxValue = 0;
    return BestMicroseconds(
        [&] {
            sink = listCovers(page.c_str(), "a", coverList.data(), url, &verb, headers, body,
                              &auxValue);
        },
        rounds);
}

double TimeImageUrl(GetImageURLFunction getImageUrl, const std::string& page, int rounds) {
    std::vector<char> url(page.size() + 1);
    char headers[8], body[8];
    std::int32_t verb = 0;
    return BestMicroseconds(
        [&] { sink = getImageUrl(page.c_str(), url.data(), &verb, headers, body); }, rounds);
}

// Times `parse` and strlen on the page that `makePage` builds at 1 MiB and
// 8 MiB.
void TimePage(const std::string& name, const std::function<std::string(std::size_t)>& makePage,
              const std::function<double(const std::string&)>& parse, int rounds) {
    Row row{name};
    {
        const std::string page = makePage(kMiB);
        row.small = parse(page);
        row.smallStrlen = StrlenMicroseconds(page, rounds);
    }
    {
        const std::string page = makePage(8 * kMiB);
        row.large = parse(page);
        row.largeStrlen = StrlenMicroseconds(page, rounds);
    }
    Print(row);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const char* folder = argc > 2 ? argv[2] : nullptr;
    try {
        const PluginLibrary linnet(LibraryInFolder(WSL_LINNET_PATH, folder));
        const PluginLibrary plover(LibraryInFolder(WSL_PLOVER_PATH, folder));
        const PluginLibrary heron(LibraryInFolder(WCC_HERON_PATH, folder));
        const auto linnetLyrics = linnet.Bind<GetLyricsFunction>("GetLyrics");
        const auto ploverLyrics = plover.Bind<GetLyricsFunction>("GetLyrics");
        const auto listCovers = heron.Bind<ListCoversFunction>("ListCovers");
        const auto getImageUrl = heron.Bind<GetImageURLFunction>("GetImageURL");
        if (!linnetLyrics || !ploverLyrics || !listCovers || !getImageUrl) {
            std::fprintf(stderr, "a plug-in lacks an export\n");
            return 1;
        }
        const auto lyricsOf = [rounds](GetLyricsFunction getLyrics) {
            return [getLyrics, rounds](const std::string& page) {
                return TimeLyrics(getLyrics, page, rounds);
            };
        };
        std::printf("%-28s %29s   %29s\n", "page", "1 MiB", "8 MiB");
        std::printf("Site-shaped pages\n");
        TimePage("LinnetSongPageInMarkup", bench::LinnetSongPageInMarkup, lyricsOf(linnetLyrics),
                 rounds);
        TimePage("LinnetListPageInMarkup", bench::LinnetListPageInMarkup, lyricsOf(linnetLyrics),
                 rounds);
        TimePage("PloverPrintPageInMarkup", bench::PloverPrintPageInMarkup, lyricsOf(ploverLyrics),
                 rounds);
        TimePage("PloverResultsPageInMarkup", bench::PloverResultsPageInMarkup,
                 lyricsOf(ploverLyrics), rounds);
        const auto listOf = [](bool busy) {
            return [busy](std::size_t size) {
                return bench::MakeCoverListPage(HERON_HOST, size, busy).page;
            };
        };
        const auto timeList = [&](const std::string& page) {
            return TimeListCovers(listCovers, page, rounds);
        };
        TimePage("HeronListPageBusy", listOf(true), timeList, rounds);
        TimePage(
            "HeronViewPage", bench::MakeViewPage,
            [&](const std::string& page) { return TimeImageUrl(getImageUrl, page, rounds); },
            rounds);
        std::printf("Dense pages\n");
        TimePage("LinnetSongPage", bench::LinnetSongPage, lyricsOf(linnetLyrics), rounds);
        TimePage("LinnetListPage", bench::LinnetListPage, lyricsOf(linnetLyrics), rounds);
        TimePage("PloverPrintPage", bench::PloverPrintPage, lyricsOf(ploverLyrics), rounds);
        TimePage("PloverResultsPage", bench::PloverResultsPage, lyricsOf(ploverLyrics), rounds);
        TimePage("HeronListPage", listOf(false), timeList, rounds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
