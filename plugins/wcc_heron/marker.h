// A fixed piece of markup to look for, and the search over a page that every
// cover parser uses. A marker may be made of up to three parts (the view link
// marker holds the host name in its middle), so nothing has to be assembled in
// a buffer. The search tests the marker's two rarest bytes (as HTML goes)
// before comparing the whole marker: a list page full of '<' and '"' would
// otherwise cost a comparison at nearly every tag.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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
    constexpr explicit Marker(std::string_view first, std::string_view second = {},
                              std::string_view third = {})
        : parts_{first, second, third}, length_(first.size() + second.size() + third.size()) {
        // The two rarest bytes at different places: a position where both
        // match is nearly always the marker itself.
        probeOffset_ = RarestOffset(length_);
        anchorOffset_ = RarestOffset(probeOffset_);
        if (length_ > 0) {
            probe_ = At(probeOffset_);
            anchor_ = At(anchorOffset_);
        }
        // A probe byte this rare goes to memchr, which outruns any loop of
        // ours; the few false hits cost less than testing every position.
        probeIsRare_ = HtmlByteFrequency(static_cast<unsigned char>(probe_)) <= 2;
    }

    constexpr std::size_t size() const { return length_; }

    // Position of the first occurrence that begins in [from, limit) and lies
    // wholly inside `page`; kNotFound if none. Nothing outside `page` is read.
    std::size_t Find(std::string_view page, std::size_t from, std::size_t limit) const;
    // The same without a limit: up to the end of the page.
    std::size_t Find(std::string_view page, std::size_t from) const {
        return Find(page, from, page.size());
    }
    // Whether the marker begins exactly at `position` (and fits in the page).
    bool StandsAt(std::string_view page, std::size_t position) const;

  private:
    constexpr char At(std::size_t offset) const {
        for (std::string_view part : parts_) {
            if (offset < part.size()) {
                return part[offset];
            }
            offset -= part.size();
        }
        return '\0';
    }
    // The offset of the rarest byte, leaving out the one at `skip`; the last
    // of equally rare ones, as the end of a marker tends to be its own.
    constexpr std::size_t RarestOffset(std::size_t skip) const {
        std::size_t found = 0;
        int best = 10;
        for (std::size_t offset = 0; offset < length_; ++offset) {
            int frequency = HtmlByteFrequency(static_cast<unsigned char>(At(offset)));
            if (offset != skip && frequency <= best) {
                best = frequency;
                found = offset;
            }
        }
        return found;
    }
    bool MatchesAt(const char* start) const;
    std::size_t FindByProbe(std::string_view page, std::size_t from, std::size_t last) const;
    std::size_t FindByPair(std::string_view page, std::size_t from, std::size_t last) const;

    std::array<std::string_view, 3> parts_;
    std::size_t length_;
    std::size_t probeOffset_ = 0;
    std::size_t anchorOffset_ = 0;
    char probe_ = '\0';
    char anchor_ = '\0';
    bool probeIsRare_ = false;
};

}  // namespace heron
