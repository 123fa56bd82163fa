#include "marker.h"

#include <cstring>

namespace heron {

bool Marker::StandsAt(std::string_view page, std::size_t position) const {
    if (position > page.size() || page.size() - position < length_) {
        return false;
    }
    const char* at = page.data() + position;
    for (std::string_view part : parts_) {
        if (std::memcmp(at, part.data(), part.size()) != 0) {
            return false;
        }
        at += part.size();
    }
    return true;
}

std::size_t Marker::Find(std::string_view page, std::size_t from, std::size_t limit) const {
    if (length_ == 0 || from >= limit || from > page.size() || page.size() - from < length_) {
        return kNotFound;
    }
    // The last start that leaves room for the whole marker, and within the limit.
    std::size_t lastStart = page.size() - length_;
    if (limit - 1 < lastStart) {
        lastStart = limit - 1;
    }
    const char* base = page.data();
    const char* probe = base + from + probeOffset_;
    const char* probeEnd = base + lastStart + probeOffset_ + 1;
    while (probe < probeEnd) {
        const void* hit = std::memchr(probe, probe_, static_cast<std::size_t>(probeEnd - probe));
        if (hit == nullptr) {
            return kNotFound;
        }
        const char* probeHit = static_cast<const char*>(hit);
        std::size_t start = static_cast<std::size_t>(probeHit - base) - probeOffset_;
        if (StandsAt(page, start)) {
            return start;
        }
        probe = probeHit + 1;
    }
    return kNotFound;
}

}  // namespace heron
