// A list parse allocates nothing: every operator new of this test program is
// counted, and the count must not move across a parse, whatever the length of
// the host name that the view link marker is built around.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "core_hosts.h"
#include "cover_calls.h"
#include "cover_list_parser.h"
#include "heron_pages.h"

namespace {

std::size_t allocations = 0;

}  // namespace

// Not taken in line: the compiler would then pair the malloc and free inside
// with the new and delete of its callers and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace heron {
namespace {

TEST(CoverListAllocationTest, AParseAllocatesNothing) {
    const std::string hosts[] = {"h", "www.heron-covers.example", std::string(300, 'w')};
    for (const std::string& host : hosts) {
        const std::string page =
            testing::ListPage(testing::TwoCovers(host), testing::NextPageLink(host, "2"));
        std::string coverList(5 * page.size() + 1, '\x5A');
        std::string url(host.size() + 256, '\x5A');
        char headers[8];
        char body[8];
        std::int32_t verb = 0;
        std::int32_t auxValue = 0;
        const std::size_t before = allocations;
        testing::ParseCoverList(host, page.c_str(), "a", coverList.data(), url.data(), &verb,
                                headers, body, &auxValue);
        EXPECT_EQ(allocations, before) << host.size() << "-character host";
        EXPECT_EQ(std::string(coverList.c_str()), testing::kTwoCoverRecords);
        EXPECT_EQ(coverList.find_first_not_of('\x5A', testing::kTwoCoverRecords.size() + 1),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace heron
