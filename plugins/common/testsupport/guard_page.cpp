/*
 * Maps whole pages for the text plus one more, copies the text against the end of the data pages,
 * and only then takes access away.
 */
#include "guard_page.h"

#include <cstring>

#include "memory_pages.h"

namespace plugins::testsupport {

GuardedText::GuardedText(std::string_view text) : size_(text.size()) {
    const std::size_t pageSize = PageSize();
    // Rounds up with the NUL counted: with 4096-byte pages, 4095 characters fit one page and 4096
    // need two.
    const std::size_t dataPages = (text.size() + 1 + pageSize - 1) / pageSize;
    const std::size_t dataSize = dataPages * pageSize;
    regionSize_ = dataSize + pageSize;
    region_ = MapPages(regionSize_);
    char* base = static_cast<char*>(region_);
    char* start = base + dataSize - (text.size() + 1);
    std::memcpy(start, text.data(), text.size());
    start[text.size()] = '\0';
    try {
        ProtectNoAccess(base + dataSize, pageSize);
        // Read-only as well: a parser must not write into the page it is given.
        ProtectReadOnly(base, dataSize);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the region is released here.
        UnmapPages(region_, regionSize_);
        throw;
    }
    text_ = start;
}

GuardedText::~GuardedText() {
    UnmapPages(region_, regionSize_);
}

}  // namespace plugins::testsupport
