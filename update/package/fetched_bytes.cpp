/*
 * Collects parts of a package as they arrive, keyed by offset, and serves reads from them. Add
 * joins parts that overlap or touch, so the parts kept always have a gap between them. Holds and
 * ReadAt depend on this: a range is present only if one single part covers it.
 */
#include "fetched_bytes.h"

#include <cstring>
#include <iterator>

#include "package_error.h"

namespace arvendel::sequence {

namespace {

std::uint64_t EndOf(const std::pair<const std::uint64_t, std::string>& part) {
    return part.first + part.second.size();
}

}  // namespace

void FetchedBytes::Add(std::uint64_t offset, std::string bytes) {
    // Subtracting from `size_` keeps a huge offset or length from wrapping round in a sum.
    if (offset > size_ || bytes.size() > size_ - offset) {
        throw PackageError("a fetched part lies outside the package");
    }
    if (bytes.empty()) {
        return;
    }
    std::uint64_t first = offset;
    std::uint64_t end = offset + bytes.size();
    // The first part that may touch the new one: the last one starting at or
    // before it, when it reaches it.
    auto from = parts_.upper_bound(offset);
    // Equality counts as touching: with 0 to 10 held, a part at 10 is joined to it.
    if (from != parts_.begin() && EndOf(*std::prev(from)) >= offset) {
        --from;
    }
    auto to = from;
    while (to != parts_.end() && to->first <= end) {
        ++to;
    }
    if (from == to) {
        parts_.emplace(offset, std::move(bytes));
        return;
    }
    // With 0 to 10 and 20 to 30 held, adding 8 to 20 gives one part, 0 to 30.
    first = std::min(first, from->first);
    end = std::max(end, EndOf(*std::prev(to)));
    std::string joined(end - first, '\0');
    for (auto part = from; part != to; ++part) {
        joined.replace(part->first - first, part->second.size(), part->second);
    }
    // Written last, so the new bytes win where they overlap older ones.
    joined.replace(offset - first, bytes.size(), bytes);
    parts_.erase(from, to);
    parts_.emplace(first, std::move(joined));
}

bool FetchedBytes::Holds(std::uint64_t first, std::uint64_t end) const {
    if (first >= end) {
        return true;
    }
    auto part = parts_.upper_bound(first);
    if (part == parts_.begin()) {
        return false;
    }
    --part;
    return EndOf(*part) >= end;
}

void FetchedBytes::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    // The range checks come first so that `offset + size` cannot wrap when Holds gets it.
    if (offset > size_ || size > size_ - offset || !Holds(offset, offset + size)) {
        throw PackageError("damaged package: it needs bytes " + std::to_string(offset) + " to " +
                           std::to_string(offset + size) + ", which were not fetched");
    }
    if (size == 0) {
        return;
    }
    const auto part = std::prev(parts_.upper_bound(offset));
    std::memcpy(buffer, part->second.data() + (offset - part->first), size);
}

}  // namespace arvendel::sequence
