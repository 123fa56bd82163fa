// The display updates that wait for the window thread, coalesced: however fast
// the worker reports, at most one message of each kind waits in the window's
// queue, and the one that is handled applies the latest value. A transfer at
// loopback speed reports tens of thousands of blocks a second; queuing every
// one would flood the queue and freeze the window.
//
// The worker calls the Set functions; a true result means no message of that
// kind is waiting, so the caller posts one (and calls the Cancel function if posting
// fails). The window thread calls the Take functions when it handles such a
// message. Both sides may run at the same time.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace arvendel::app {

class PendingProgress {
  public:
    struct Range {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        bool operator==(const Range&) const = default;
    };

    bool SetPosition(std::uint32_t position);
    bool SetRange(Range range);
    void CancelPosition();
    void CancelRange();

    // The latest position, if a position message waits; clears the wait.
    std::optional<std::uint32_t> TakePosition();
    // The latest range, if a range message waits; clears the wait.
    std::optional<Range> TakeRange();
    // The latest position ever set, to apply again after a range change: a
    // position that was taken while the old range held may have been clipped.
    std::optional<std::uint32_t> LatestPosition() const;

  private:
    mutable std::mutex mutex_;
    std::optional<std::uint32_t> position_;
    Range range_;
    bool positionWaiting_ = false;
    bool rangeWaiting_ = false;
};

class PendingStatusParts {
  public:
    static constexpr int kParts = 5;

    // False also for a part the bar does not have (nothing to post).
    bool SetPart(int part, std::string_view text);
    void CancelPart(int part);
    // A copy of the part's latest text, if a message for it waits.
    std::optional<std::string> TakePart(int part);

  private:
    struct Slot {
        std::string text;
        bool waiting = false;
    };
    static bool Valid(int part) { return part >= 0 && part < kParts; }

    std::mutex mutex_;
    std::array<Slot, kParts> slots_;
};

}  // namespace arvendel::app
