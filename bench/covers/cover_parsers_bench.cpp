// ListCovers on list pages of about 1 MiB and 8 MiB, dense and busy, and
// GetImageURL on a 1 MiB view page, each next to strlen over the same page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cover_bench_pages.h"
#include "cover_list_parser.h"
#include "image_url_parser.h"
#include "plugin_hosts.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

// The list page of `size` bytes, made once for every benchmark that uses it.
const bench::CoverListPage& ListPageOf(std::size_t size, bool busy) {
    // The vector keeps its pages until the program ends, so a benchmark function that the library
    // calls again to settle its iteration count finds its page ready. The returned reference
    // points into the vector and holds only until a call with a new key, when emplace_back may
    // move the elements.
    static std::vector<std::pair<std::size_t, bench::CoverListPage>> made;
    // The doubled size leaves the lowest bit for the flag, so no two pairs share a key: 1 MiB
    // gives 2097152 dense and 2097153 busy.
    const std::size_t key = size * 2 + (busy ? 1 : 0);
    for (const auto& entry : made) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    made.emplace_back(key, bench::MakeCoverListPage(HERON_HOST, size, busy));
    return made.back().second;
}

void BM_StrlenListPage(benchmark::State& state) {
    const std::string& page =
        ListPageOf(static_cast<std::size_t>(state.range(0)) * kMiB, state.range(1) != 0).page;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strlen(page.c_str()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_ListCovers(benchmark::State& state) {
    // The fixture is fetched before the timed loop, so making the page never counts as parsing
    // time.
    const bench::CoverListPage& fixture =
        ListPageOf(static_cast<std::size_t>(state.range(0)) * kMiB, state.range(1) != 0);
    std::vector<char> coverList(fixture.page.size() + 1);
    char url[512], headers[8], body[8];
    std::int32_t verb = 0, auxValue = 0;
    // One untimed parse fills coverList and url for the check below; a parser that gave up early
    // would otherwise just look fast.
    heron::ParseCoverList<HERON_HOST>(fixture.page.c_str(), "a", coverList.data(), url, &verb,
                                      headers, body, &auxValue);
    std::size_t separators = 0;
    for (const char* at = coverList.data(); *at != '\0'; ++at) {
        separators += *at == '\x01';
    }
    // A complete parse leaves five \x01 bytes per cover, so 3 covers need exactly 15. The address
    // must not be empty either, since the page was built with a link to page 2.
    if (separators != 5 * fixture.covers || url[0] == '\0') {
        state.SkipWithError("the page did not parse into all its covers");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(heron::ParseCoverList<HERON_HOST>(
            fixture.page.c_str(), "a", coverList.data(), url, &verb, headers, body, &auxValue));
        // Makes the writes to the output buffers count as observed, so that the compiler can't
        // drop them.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture.page.size()));
    state.counters["covers"] = static_cast<double>(fixture.covers);
}

void BM_StrlenViewPage(benchmark::State& state) {
    const std::string page = bench::MakeViewPage(kMiB);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strlen(page.c_str()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_GetImageURL(benchmark::State& state) {
    const std::string page = bench::MakeViewPage(kMiB);
    char url[256], headers[8], body[8];
    std::int32_t verb = 0;
    // The same kind of trial run as in BM_ListCovers: a page without a result ends the benchmark
    // with an error, not with a time.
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

// Registered with the same arguments as BM_ListCovers, so both read the very same cached pages and
// their times compare directly.
BENCHMARK(BM_StrlenListPage)->Apply(ListPages);
BENCHMARK(BM_ListCovers)->Apply(ListPages);
BENCHMARK(BM_StrlenViewPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetImageURL)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
