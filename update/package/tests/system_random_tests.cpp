// The system's random bytes: every byte asked for is filled, requests larger
// than one call of the system's generator included, and no two fills agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "system_random.h"

namespace arvendel::tools::tests {
namespace {

// How many of the 256 byte values occur in `bytes`.
std::size_t DistinctValues(const std::vector<unsigned char>& bytes) {
    std::array<bool, 256> seen{};
    for (const unsigned char byte : bytes) {
        seen[byte] = true;
    }
    return static_cast<std::size_t>(std::count(seen.begin(), seen.end(), true));
}

TEST(SystemRandomTest, FillsEveryByteOfALargeRequest) {
    // Past the 64 KiB a single Windows call is given, by an odd amount. Each
    // quarter, the last one included, must hold nearly every byte value: a
    // piece left unfilled would show as one value repeated.
    std::vector<unsigned char> bytes(3 * 65536 + 7, 0);
    FillWithSystemRandom(bytes.data(), bytes.size());
    const std::size_t quarter = bytes.size() / 4;
    for (std::size_t start = 0; start + quarter <= bytes.size(); start += quarter) {
        const std::vector<unsigned char> part(bytes.begin() + start,
                                              bytes.begin() + start + quarter);
        EXPECT_GT(DistinctValues(part), 250u) << "bytes from " << start;
    }
    const std::vector<unsigned char> tail(bytes.end() - 7, bytes.end());
    EXPECT_NE(tail, std::vector<unsigned char>(7, 0));
}

TEST(SystemRandomTest, TwoKeysWorthOfBytesDiffer) {
    std::array<unsigned char, 32> first{};
    std::array<unsigned char, 32> second{};
    FillWithSystemRandom(first.data(), first.size());
    FillWithSystemRandom(second.data(), second.size());
    EXPECT_NE(first, second);
}

TEST(SystemRandomTest, NothingAskedNothingWritten) {
    unsigned char untouched = 0x5a;
    FillWithSystemRandom(&untouched, 0);
    EXPECT_EQ(untouched, 0x5a);
}

}  // namespace
}  // namespace arvendel::tools::tests
