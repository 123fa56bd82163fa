#include "cover_list_parser.h"

#include "cover_reader.h"
#include "cover_requests.h"
#include "heron_markup.h"
#include "scan_lanes.h"
#include "text_writer.h"

namespace heron {

namespace {

// The text in [begin, end); empty when the stretch is empty or reversed.
std::string_view Stretch(std::string_view page, std::size_t begin, std::size_t end) {
    if (begin >= end || end > page.size()) {
        return {};
    }
    return page.substr(begin, end - begin);
}

// The next list page: the number between "page=" and the closing quote of the
// link that ends at the next-page marker. It stands in the 10 characters before
// that quote; a marker too near the start of the page, or without "page" in
// that stretch, leads nowhere.
void WriteNextPage(std::string_view page, std::string_view host, const char* letter, char* url) {
    std::size_t quote = kNextPageMarker.Find(page, 0);
    if (quote == kNotFound || quote < kPageNumberWindow) {
        return;
    }
    std::size_t key = kPageWord.Find(page, quote - kPageNumberWindow, quote);
    // "page" directly before the quote has no "=" and no number after it.
    if (key == kNotFound || key + kPageNumberSkip > quote) {
        return;
    }
    plugins::TextWriter address(url);
    WriteListAddress(address, host, letter);
    address.Append(kPageKey);
    address.Append(Stretch(page, key + kPageNumberSkip, quote));
}

// The reader with the widest window tests that the build (and, for AVX2 and
// AVX-512, the processor) has. The AVX2 and AVX-512 copies are each compiled
// for their instructions as one function, everything they call taken in, and
// run only on a processor that has them.
#if defined(HERON_AVX512_LANES)
[[gnu::flatten]] HERON_AVX512_TARGET void ReadCoversAvx512(std::string_view page,
                                                           std::string_view host, char* coverList) {
    CoverReader<Avx512Lanes>(page, host, coverList).Read();
}
#endif
#if defined(HERON_AVX2_LANES)
[[gnu::flatten]] __attribute__((target("avx2"))) void ReadCoversAvx2(std::string_view page,
                                                                     std::string_view host,
                                                                     char* coverList) {
    CoverReader<Avx2Lanes>(page, host, coverList).Read();
}
#endif

#if defined(__SSE2__)
using VectorLanes = Sse2Lanes;
#else
using VectorLanes = ScalarLanes;
#endif

void ReadCovers(std::string_view page, std::string_view host, char* coverList, CoverScan scan) {
#if defined(HERON_AVX512_LANES)
    if (scan == CoverScan::Fastest && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw")) {
        ReadCoversAvx512(page, host, coverList);
        return;
    }
#endif
#if defined(HERON_AVX2_LANES)
    if ((scan == CoverScan::Fastest || scan == CoverScan::Avx2) && __builtin_cpu_supports("avx2")) {
        ReadCoversAvx2(page, host, coverList);
        return;
    }
#endif
    if (scan == CoverScan::Bytes) {
        CoverReader<ScalarLanes>(page, host, coverList).Read();
    } else {
        CoverReader<VectorLanes>(page, host, coverList).Read();
    }
}

}  // namespace

bool ParseCoverList(std::string_view host, const char* page, const char* letter, char* coverList,
                    char* url, std::int32_t* verb, char* headers, char* body,
                    std::int32_t* auxValue, CoverScan scan) {
    plugins::ResetSiteRequest(url, verb, headers, body);
    *auxValue = 0;
    std::string_view text(page);
    WriteNextPage(text, host, letter, url);

    ReadCovers(text, host, coverList, scan);
    return true;
}

}  // namespace heron
