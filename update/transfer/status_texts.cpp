/*
 * Stores each part's text in a ring of buffers: Set moves to the next buffer before writing, so
 * views returned earlier keep their text, and Get reads the buffer written last.
 */
#include "status_texts.h"

namespace arvendel::transfer {

std::string_view StatusTexts::Set(int part, std::string_view text) {
    if (part < kFirstPart || part > kLastPart) {
        return {};
    }
    Part& entry = parts_[static_cast<std::size_t>(part - kFirstPart)];
    // With kRotation at 8, a current of 7 wraps to 0.
    entry.current = (entry.current + 1) % kRotation;
    std::string& buffer = entry.buffers[entry.current];
    buffer.assign(text);
    return buffer;
}

std::string_view StatusTexts::Get(int part) const {
    if (part < kFirstPart || part > kLastPart) {
        return {};
    }
    const Part& entry = parts_[static_cast<std::size_t>(part - kFirstPart)];
    return entry.buffers[entry.current];
}

StatusTexts& TheStatusTexts() {
    static StatusTexts texts;
    return texts;
}

}  // namespace arvendel::transfer
