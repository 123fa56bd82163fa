/*
 * Keeps the latest value of each kind next to a flag that says whether a message for it waits,
 * both under the object's mutex. Set overwrites the value and returns true only when it raises the
 * flag; Take lowers the flag and hands out the value; Cancel lowers the flag alone. Positions 1,
 * 2, 3 set in a row thus give true, false, false, and one Take gives 3.
 */
#include "pending_display.h"

namespace arvendel::app {

bool PendingProgress::SetPosition(std::uint32_t position) {
    std::lock_guard lock(mutex_);
    // Stored before the flag is tested, so the message already waiting picks up this value.
    position_ = position;
    if (positionWaiting_) {
        return false;
    }
    positionWaiting_ = true;
    return true;
}

bool PendingProgress::SetRange(Range range) {
    std::lock_guard lock(mutex_);
    range_ = range;
    if (rangeWaiting_) {
        return false;
    }
    rangeWaiting_ = true;
    return true;
}

void PendingProgress::CancelPosition() {
    std::lock_guard lock(mutex_);
    positionWaiting_ = false;
}

void PendingProgress::CancelRange() {
    std::lock_guard lock(mutex_);
    rangeWaiting_ = false;
}

std::optional<std::uint32_t> PendingProgress::TakePosition() {
    std::lock_guard lock(mutex_);
    if (!positionWaiting_) {
        return std::nullopt;
    }
    positionWaiting_ = false;
    // position_ keeps its value after the take, which LatestPosition relies on.
    return position_;
}

std::optional<PendingProgress::Range> PendingProgress::TakeRange() {
    std::lock_guard lock(mutex_);
    if (!rangeWaiting_) {
        return std::nullopt;
    }
    rangeWaiting_ = false;
    return range_;
}

std::optional<std::uint32_t> PendingProgress::LatestPosition() const {
    std::lock_guard lock(mutex_);
    return position_;
}

bool PendingStatusParts::SetPart(int part, std::string_view text) {
    if (!Valid(part)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    Slot& slot = slots_[static_cast<std::size_t>(part)];
    slot.text.assign(text);
    if (slot.waiting) {
        return false;
    }
    slot.waiting = true;
    return true;
}

void PendingStatusParts::CancelPart(int part) {
    if (!Valid(part)) {
        return;
    }
    std::lock_guard lock(mutex_);
    // The text stays in the slot, but TakePart withholds it until the next SetPart.
    slots_[static_cast<std::size_t>(part)].waiting = false;
}

std::optional<std::string> PendingStatusParts::TakePart(int part) {
    if (!Valid(part)) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    Slot& slot = slots_[static_cast<std::size_t>(part)];
    if (!slot.waiting) {
        return std::nullopt;
    }
    slot.waiting = false;
    return slot.text;
}

}  // namespace arvendel::app
