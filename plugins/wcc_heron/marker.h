// A fixed piece of markup to look for, and the search over a page that every
// cover parser uses. The search tests the marker's two rarest bytes (as HTML
// goes) before comparing the whole marker: a list page full of '<' and '"'
// would otherwise cost a comparison at nearly every tag.
//
// A list page asks for some twenty short searches per cover, so the search is
// defined here, in line: at each call on a constant marker the compiler sees
// the probe bytes, their offsets and the marker's length, and what is left is
// the reading itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace heron {

inline constexpr std::size_t kNotFound = std::string_view::npos;

// How often a byte turns up in an HTML page, roughly: 0 is rare, 9 is on
// every line. Only the order matters.
constexpr int HtmlByteFrequency(unsigned char byte) {
    constexpr std::string_view kClasses[] = {
        "",                                                 // control bytes, 0x7F on
        "!?%#@$^`~|\\{}[]*+;()ABCDEFGHIJKLMNOPQRSTUVWXYZ",  // punctuation, capitals
        "zqjxkv",                                           // rare letters
        "&-_,:.",                                           // query and prose
        "bywf",                                             // letters, rarer to commoner
        "gpmu0123456789",                                   // and digits
        "cdhl",                                             //   ...
        "rsnioate",                                         // common letters
        "=/\"<>",                                           // tags and attributes
        " \n\r\t",                                          // white space
    };
    for (int frequency = 1; frequency < 10; ++frequency) {
        if (kClasses[frequency].find(static_cast<char>(byte)) != std::string_view::npos) {
            return frequency;
        }
    }
    return byte < 0x20 || byte >= 0x7F ? 0 : 3;
}

class Marker {
  public:
    // `text` must outlive the marker (a literal, or a buffer of the caller's).
    constexpr explicit Marker(std::string_view text) : text_(text) {
        // The two rarest bytes at different places: a position where both
        // match is nearly always the marker itself.
        probeOffset_ = RarestOffset(text_.size());
        anchorOffset_ = RarestOffset(probeOffset_);
        if (!text_.empty()) {
            probe_ = text_[probeOffset_];
            anchor_ = text_[anchorOffset_];
        }
        // A probe byte this rare goes to memchr, which outruns any loop of
        // ours (the C library picks the widest vectors the processor has);
        // the few false hits cost less than testing every position.
        probeIsRare_ = HtmlByteFrequency(static_cast<unsigned char>(probe_)) <= 2;
        // Rare enough, as list pages go, to be tested alone in a window of
        // starts: a letter no commoner than 'g'. Not so 'w', which every view
        // link carries in its host name ("www.").
        probeIsSparse_ =
            HtmlByteFrequency(static_cast<unsigned char>(probe_)) <= 5 && probe_ != 'w';
    }

    constexpr std::size_t size() const { return text_.size(); }
    constexpr const char* data() const { return text_.data(); }

    // The two bytes that a search tests before it compares the whole marker,
    // and their offsets in it; a rare probe is tested on its own.
    constexpr std::size_t probeOffset() const { return probeOffset_; }
    constexpr std::size_t anchorOffset() const { return anchorOffset_; }
    constexpr char probe() const { return probe_; }
    constexpr char anchor() const { return anchor_; }
    constexpr bool probeIsRare() const { return probeIsRare_; }
    constexpr bool probeIsSparse() const { return probeIsSparse_; }

    // Where `next` can first begin, counted from the start of this marker,
    // at `from` or later, when this marker stands there: the first offset at
    // which the two agree wherever they overlap; the whole length when
    // nowhere. A search for `next` that would begin on this marker may begin
    // there instead and still find the same.
    constexpr std::size_t FirstOverlap(const Marker& next, std::size_t from = 0) const {
        for (std::size_t offset = from; offset < text_.size(); ++offset) {
            std::size_t shared = text_.size() - offset;
            shared = shared < next.text_.size() ? shared : next.text_.size();
            if (text_.substr(offset, shared) == next.text_.substr(0, shared)) {
                return offset;
            }
        }
        return from > text_.size() ? from : text_.size();
    }

    // Position of the first occurrence that begins in [from, limit) and lies
    // wholly inside `page`; kNotFound if none. Nothing outside `page` is read.
    [[gnu::always_inline]] std::size_t Find(std::string_view page, std::size_t from,
                                            std::size_t limit) const {
        if (text_.empty() || from >= limit || from > page.size() ||
            page.size() - from < text_.size()) {
            return kNotFound;
        }
        // The last start that leaves room for the whole marker, and within the limit.
        std::size_t last = page.size() - text_.size();
        if (limit - 1 < last) {
            last = limit - 1;
        }
        return probeIsRare_ ? FindByProbe(page.data(), from, last)
                            : FindByPair(page.data(), page.size(), from, last);
    }
    // The same without a limit: up to the end of the page.
    std::size_t Find(std::string_view page, std::size_t from) const {
        return Find(page, from, page.size());
    }
    // Whether the marker begins exactly at `position` (and fits in the page).
    bool StandsAt(std::string_view page, std::size_t position) const {
        return position <= page.size() && page.size() - position >= text_.size() &&
               MatchesAt(page.data() + position);
    }

  private:
    // The offset of the rarest byte, leaving out the one at `skip`; the last
    // of equally rare ones, as the end of a marker tends to be its own.
    constexpr std::size_t RarestOffset(std::size_t skip) const {
        std::size_t found = 0;
        int best = 10;
        for (std::size_t offset = 0; offset < text_.size(); ++offset) {
            int frequency = HtmlByteFrequency(static_cast<unsigned char>(text_[offset]));
            if (offset != skip && frequency <= best) {
                best = frequency;
                found = offset;
            }
        }
        return found;
    }
    [[gnu::always_inline]] bool MatchesAt(const char* start) const {
        return std::memcmp(start, text_.data(), text_.size()) == 0;
    }
    [[gnu::always_inline]] std::size_t FindByProbe(const char* base, std::size_t from,
                                                   std::size_t last) const;
    [[gnu::always_inline]] std::size_t FindByPair(const char* base, std::size_t size,
                                                  std::size_t from, std::size_t last) const;

#if defined(__SSE2__)
    // Bit k set where both probe bytes stand for the start at + k, 16 starts.
    [[gnu::always_inline]] std::uint32_t PairMask(const char* at, __m128i probes,
                                                  __m128i anchors) const {
        __m128i atProbe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probeOffset_));
        __m128i atAnchor = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + anchorOffset_));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(atProbe, probes), _mm_cmpeq_epi8(atAnchor, anchors))));
    }
#endif

    std::string_view text_;
    std::size_t probeOffset_ = 0;
    std::size_t anchorOffset_ = 0;
    char probe_ = '\0';
    char anchor_ = '\0';
    bool probeIsRare_ = false;
    bool probeIsSparse_ = false;
};

// Starts in [from, last], found through memchr over the probe byte.
inline std::size_t Marker::FindByProbe(const char* base, std::size_t from, std::size_t last) const {
    const char* probe = base + from + probeOffset_;
    const char* probeEnd = base + last + probeOffset_ + 1;
    while (probe < probeEnd) {
        const void* hit = std::memchr(probe, probe_, static_cast<std::size_t>(probeEnd - probe));
        if (hit == nullptr) {
            return kNotFound;
        }
        const char* start = static_cast<const char*>(hit) - probeOffset_;
        if (start[anchorOffset_] == anchor_ && MatchesAt(start)) {
            return static_cast<std::size_t>(start - base);
        }
        probe = static_cast<const char*>(hit) + 1;
    }
    return kNotFound;
}

// Starts in [from, last], each tested on its two rarest bytes first; with
// SSE2 32 starts a round, while every load of the round lies inside the page
// (`size`); the rest one at a time. A round may test starts past `last`: they
// are masked off.
inline std::size_t Marker::FindByPair(const char* base, [[maybe_unused]] std::size_t size,
                                      std::size_t from, std::size_t last) const {
    std::size_t start = from;
#if defined(__SSE2__)
    const std::size_t farOffset = probeOffset_ > anchorOffset_ ? probeOffset_ : anchorOffset_;
    if (size >= farOffset + 32) {
        // The last start of a round whose loads all fit, and within `last`.
        const std::size_t roundLast = size - farOffset - 32 < last ? size - farOffset - 32 : last;
        const __m128i probes = _mm_set1_epi8(probe_);
        const __m128i anchors = _mm_set1_epi8(anchor_);
        for (; start <= roundLast; start += 32) {
            std::uint32_t mask = PairMask(base + start, probes, anchors) |
                                 PairMask(base + start + 16, probes, anchors) << 16;
            if (mask == 0) {
                continue;
            }
            if (last - start < 31) {
                mask &= (2u << (last - start)) - 1;
            }
            for (; mask != 0; mask &= mask - 1) {
                std::size_t candidate = start + static_cast<std::size_t>(__builtin_ctz(mask));
                if (MatchesAt(base + candidate)) {
                    return candidate;
                }
            }
        }
    }
#endif
    for (; start <= last; ++start) {
        const char* at = base + start;
        if (at[probeOffset_] == probe_ && at[anchorOffset_] == anchor_ && MatchesAt(at)) {
            return start;
        }
    }
    return kNotFound;
}

}  // namespace heron
