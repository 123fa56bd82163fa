// ListCovers on list pages of about 1 MiB and 8 MiB (with the fastest window
// tests of the processor, and with AVX2 and SSE2 alone), and GetImageURL on a
// 1 MiB view page, each next to strlen over the same page. Some covers lack
// one or more scans, so that a type word is missing from their scan cell: its
// search must stop at the cell's end, not run on through the page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cover_list_parser.h"
#include "heron_pages.h"
#include "image_url_parser.h"
#include "plugin_hosts.h"

namespace {

using heron::testing::CoverTable;
using heron::testing::ListPage;
using heron::testing::NextPageLink;
using heron::testing::ScanIds;

constexpr std::size_t kMiB = 1 << 20;

// Which scans cover `index` has: every seventh lacks the inlay, every fifth
// the back and CD, every eleventh all of them.
ScanIds IdsOf(std::size_t index) {
    std::string base = std::to_string(100000 + index * 4);
    ScanIds ids{base + "1", base + "2", base + "3", base + "4"};
    if (index % 7 == 0) {
        ids[1].clear();
    }
    if (index % 5 == 0) {
        ids[2].clear();
        ids[3].clear();
    }
    if (index % 11 == 0) {
        ids = {};
    }
    return ids;
}

struct ListPageFixture {
    std::string page;
    std::size_t covers = 0;
};

// Markup between two covers on a busier page: the cover's thumbnail rows and
// uploader lines, none of it holding a marker.
std::string RowExtras(std::size_t index) {
    std::string extras;
    for (int i = 0; i < 8; ++i) {
        extras += "<tr><td class=thumb><img src=\"/thumbs/" + std::to_string(index) + "_" +
                  std::to_string(i) +
                  ".jpg\" width=100 height=100 alt=\"\"></td><td class=info>uploaded by "
                  "<b>someone</b> on 2004-05-06, 1234 views</td></tr>\n";
    }
    return extras;
}

// A list page of about `size` bytes; `busy` puts the extra rows after every
// cover, so that the page holds fewer covers for its size.
const ListPageFixture& ListPageOf(std::size_t size, bool busy) {
    static std::vector<std::pair<std::size_t, ListPageFixture>> made;
    const std::size_t key = size * 2 + (busy ? 1 : 0);
    for (const auto& entry : made) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    ListPageFixture fixture;
    std::string covers;
    while (covers.size() + 512 < size) {
        covers += "<tr><td>\n";
        covers +=
            CoverTable(HERON_HOST, "Artist " + std::to_string(fixture.covers) + " - Album Title ",
                       IdsOf(fixture.covers));
        covers += "</td></tr>\n";
        if (busy) {
            covers += RowExtras(fixture.covers);
        }
        ++fixture.covers;
    }
    fixture.page = ListPage(covers, NextPageLink(HERON_HOST, "2"));
    made.emplace_back(key, std::move(fixture));
    return made.back().second;
}

std::string ViewPageOf(std::size_t size) {
    std::string header = "<div class=menu>";
    while (header.size() + 256 < size) {
        header += "<a href=\"/list.php?category=audio&pattern=B\">B</a> | \n";
    }
    header += "</div>";
    return heron::testing::ViewPage("http://img.example/scans/123456.jpg")
        .insert(heron::testing::kResponseHead.size(), header);
}

void BM_StrlenListPage(benchmark::State& state) {
    const std::string& page =
        ListPageOf(static_cast<std::size_t>(state.range(0)) * kMiB, state.range(1) != 0).page;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strlen(page.c_str()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// ListCovers with the reader's window tests of `scan`: the fastest the
// processor has, AVX2, or SSE2, the x86-64 baseline.
void ListCoversWith(benchmark::State& state, heron::CoverScan scan) {
    const ListPageFixture& fixture =
        ListPageOf(static_cast<std::size_t>(state.range(0)) * kMiB, state.range(1) != 0);
    std::vector<char> coverList(fixture.page.size() + 1);
    char url[512], headers[8], body[8];
    std::int32_t verb = 0, auxValue = 0;
    heron::ParseCoverList(HERON_HOST, fixture.page.c_str(), "a", coverList.data(), url, &verb,
                          headers, body, &auxValue, scan);
    std::size_t separators = 0;
    for (const char* at = coverList.data(); *at != '\0'; ++at) {
        separators += *at == '\x01';
    }
    if (separators != 5 * fixture.covers || url[0] == '\0') {
        state.SkipWithError("the page did not parse into all its covers");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(heron::ParseCoverList(HERON_HOST, fixture.page.c_str(), "a",
                                                       coverList.data(), url, &verb, headers, body,
                                                       &auxValue, scan));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture.page.size()));
    state.counters["covers"] = static_cast<double>(fixture.covers);
}

void BM_ListCovers(benchmark::State& state) {
    ListCoversWith(state, heron::CoverScan::Fastest);
}

void BM_ListCoversAvx2(benchmark::State& state) {
    ListCoversWith(state, heron::CoverScan::Avx2);
}

void BM_ListCoversSse2(benchmark::State& state) {
    ListCoversWith(state, heron::CoverScan::Sse2);
}

void BM_StrlenViewPage(benchmark::State& state) {
    const std::string page = ViewPageOf(kMiB);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strlen(page.c_str()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_GetImageURL(benchmark::State& state) {
    const std::string page = ViewPageOf(kMiB);
    char url[256], headers[8], body[8];
    std::int32_t verb = 0;
    if (!heron::ParseImageUrl(page.c_str(), url, &verb, headers, body)) {
        state.SkipWithError("the view page gave no image address");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(heron::ParseImageUrl(page.c_str(), url, &verb, headers, body));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

}  // namespace

// Arguments: the page size in MiB, and 1 for the busier page.
static void ListPages(benchmark::internal::Benchmark* run) {
    run->Args({1, 0})->Args({8, 0})->Args({1, 1})->Args({8, 1});
    run->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_StrlenListPage)->Apply(ListPages);
BENCHMARK(BM_ListCovers)->Apply(ListPages);
BENCHMARK(BM_ListCoversAvx2)->Apply(ListPages);
BENCHMARK(BM_ListCoversSse2)->Apply(ListPages);
BENCHMARK(BM_StrlenViewPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetImageURL)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
