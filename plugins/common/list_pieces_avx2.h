// The bulk of the list rule on processors with AVX2: each entry marker is
// looked for 64 positions at a time from where it may begin, its tag close
// in the 32 positions after it, and the entry is written with whole 64-byte
// stores. Used by list_rule.h only; it leaves the list's last
// bytes to the plain rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "avx2_pieces.h"
#include "marker_search.h"

namespace plugins::detail {

// Where the list scan stands: the entries written so far, the first tag
// close found (reused while it lies at or after the next entry), and where
// the next entry marker may begin.
struct ListState {
    std::size_t entries = 0;
    std::size_t lastEntryBegin = std::string_view::npos;
    std::size_t tagClose = std::string_view::npos;
    std::size_t searchFrom = 0;
    bool stopped = false;
};

}  // namespace plugins::detail

#if defined(PLUGINS_AVX2_SEARCH)

namespace plugins::detail {

// The first of the marker's candidates `candidates` (bit k: position at + k)
// where the whole marker stands, or npos.
__attribute__((target("avx2"))) inline std::size_t FirstMarker(const char* data, std::size_t at,
                                                               std::uint64_t candidates,
                                                               std::string_view marker) noexcept {
    for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t begin = at + static_cast<unsigned>(__builtin_ctzll(candidates));
        if (SameBytesAvx2(data + begin, marker.data(), marker.size())) {
            return begin;
        }
    }
    return std::string_view::npos;
}

// Appends the entries whose markers begin from `state.searchFrom` on, as the
// list rule says, while an entry's loads and 64-byte stores fit in the text;
// `state` then says where the plain rule goes on. Each entry's marker is
// looked for in 64-position windows from where it may begin, which for a
// list of entries closer than that is one window. `closeOffset` is where in
// a marker its tag close may begin (`closeInMarker`: it stands there), and
// `findClose` finds a close farther away; `entryStep` is the distance from
// one entry's marker to where the next may begin, and `separator` follows
// each entry.
//
// Stores: the base address comes from a 64-byte copy on the stack, the target
// is copied 64 bytes at a time from the text, and both may run past what they
// write; the next entry or the final NUL writes over the rest. An entry's
// stores reach at most 63 bytes past its end, and only while 64 or more bytes
// of the text follow its tag close; the output's room (a base address and a
// separator per entry on top of the text) covers that.
template <typename FindClose>
__attribute__((target("avx2"))) void AppendLinkPiecesAvx2(
    std::string_view text, std::string_view marker, std::size_t targetOffset,
    std::string_view baseAddress, std::size_t closeOffset, bool closeInMarker,
    std::size_t entryStep, FindClose findClose, char separator, ListState& state, char* list,
    std::size_t& length) noexcept {
    constexpr std::size_t kWindow = 64;
    if (marker.size() < 2 || baseAddress.size() > kWindow) {
        return;
    }
    char base[kWindow] = {};
    std::memcpy(base, baseAddress.data(), baseAddress.size());
    const Probes probes = ChooseProbes(marker);
    const char first = marker[probes.first];
    const char second = marker[probes.second];
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i tagEnd = _mm256_set1_epi8('>');
    // Two windows' loads reach `marker.size() - 1` bytes past them, a tag
    // close window 33 bytes past the marker, an entry's stores 64 bytes past it.
    const std::size_t reach = 2 * kWindow + marker.size() + kWindow;
    const std::size_t size = text.size();
    const char* data = text.data();
    // The state in locals while the pass runs: the output's stores could
    // otherwise alias it.
    char* out = list + length;
    std::size_t entries = state.entries;
    std::size_t lastEntryBegin = state.lastEntryBegin;
    std::size_t tagClose = state.tagClose;
    std::size_t searchFrom = state.searchFrom;
    bool stopped = false;
    while (searchFrom <= size && size - searchFrom >= reach) {
        // Two windows at once: entries of a list usually stand a little more
        // than 64 positions after the step.
        const std::uint64_t near = Candidates64(data + searchFrom, probes, first, second);
        const std::uint64_t far = Candidates64(data + searchFrom + kWindow, probes, first, second);
        std::size_t begin = FirstMarker(data, searchFrom, near, marker);
        if (begin == std::string_view::npos) {
            begin = FirstMarker(data, searchFrom + kWindow, far, marker);
        }
        if (begin == std::string_view::npos) {
            searchFrom += 2 * kWindow;
            continue;
        }
        if (tagClose == std::string_view::npos || tagClose < begin) {
            const std::size_t from = begin + closeOffset;
            const std::uint32_t closes =
                closeInMarker ? 1u
                              : static_cast<std::uint32_t>(_mm256_movemask_epi8(BothEqual(
                                    Load32(data + from), Load32(data + from + 1), quote, tagEnd)));
            tagClose = closes != 0 ? from + static_cast<unsigned>(__builtin_ctz(closes))
                                   : findClose(begin);
            if (tagClose == std::string_view::npos) {
                stopped = true;
                break;
            }
        }
        // A target that ends near the text's end goes to the plain rule,
        // which finds this marker again.
        if (size - tagClose < kWindow) {
            searchFrom = begin;
            break;
        }
        const std::size_t targetBegin = begin + targetOffset;
        const std::size_t targetLength = tagClose > targetBegin ? tagClose - targetBegin : 0;
        Copy64(out, base);
        out += baseAddress.size();
        for (std::size_t copied = 0; copied < targetLength; copied += kWindow) {
            Copy64(out + copied, data + targetBegin + copied);
        }
        out += targetLength;
        *out++ = separator;
        ++entries;
        lastEntryBegin = begin;
        searchFrom = begin + entryStep;
    }
    state.entries = entries;
    state.lastEntryBegin = lastEntryBegin;
    state.tagClose = tagClose;
    state.searchFrom = searchFrom;
    state.stopped = stopped;
    length = static_cast<std::size_t>(out - list);
}

}  // namespace plugins::detail

#endif
