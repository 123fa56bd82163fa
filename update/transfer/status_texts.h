// StatusTexts: the process-wide texts of status-bar parts 1 to 4 (name,
// amount, percentage, rate). They keep their last contents between transfers.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace arvendel::transfer {

class StatusTexts {
  public:
    static constexpr int kFirstPart = 1;
    static constexpr int kLastPart = 4;
    // Buffers per part. A text handed to the window stays untouched until the
    // part has been written this many more times, so a display that reads it
    // late never sees it freed, moved or half rewritten.
    static constexpr std::size_t kRotation = 8;

    // Stores the text as the part's contents and returns the stored copy.
    // Parts outside 1 to 4 are ignored (the empty text is returned).
    std::string_view Set(int part, std::string_view text);
    // The part's last contents.
    std::string_view Get(int part) const;

  private:
    struct Part {
        std::array<std::string, kRotation> buffers;
        std::size_t current = 0;
    };
    std::array<Part, kLastPart - kFirstPart + 1> parts_;
};

// The process's texts, empty before the first transfer.
StatusTexts& TheStatusTexts();

}  // namespace arvendel::transfer
