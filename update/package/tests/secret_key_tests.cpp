// The secret key in memory: its bytes are wiped on every way out, and a move
// leaves no second copy behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "secret_key.h"

namespace arvendel::tools::tests {
namespace {

using sequence::SecretKey;

// A copy would be a second owner that nothing wipes.
static_assert(!std::is_copy_constructible_v<SecretKey>);
static_assert(!std::is_copy_assignable_v<SecretKey>);
// A move that threw half way could leave the bytes in both objects.
static_assert(std::is_nothrow_move_constructible_v<SecretKey>);
static_assert(std::is_nothrow_move_assignable_v<SecretKey>);

// None of these bytes is zero, so a key that was wiped or left unfilled cannot compare equal to
// it.
constexpr std::array<unsigned char, SecretKey::kSize> kSeed = {
    0x9d, 0x61, 0xb1, 0x9d, 0xef, 0xfd, 0x5a, 0x60, 0xba, 0x84, 0x4a, 0xf4, 0x92, 0xec, 0x2c, 0xc4,
    0x44, 0x49, 0xc5, 0x69, 0x7b, 0x32, 0x69, 0x19, 0x70, 0x3b, 0xac, 0x03, 0x1c, 0xae, 0x7f, 0x60};

// An empty range counts as zero too, so the check means something only for a size above zero.
bool AllZero(const unsigned char* data, std::size_t size) {
    return std::all_of(data, data + size, [](unsigned char byte) { return byte == 0; });
}

// The buffer outlives the guard, so the test reads it after the guard is gone.
TEST(WipeOnExitTest, WipesTheBufferItIsGivenOnEveryWayOut) {
    struct Case {
        const char* name;
        bool throws;
    };
    for (const Case& testCase : {Case{"the scope ends", false}, Case{"an exception", true}}) {
        std::string buffer = "arvendel-secret-key ed25519 9d61b19deffd5a60";
        const std::size_t size = buffer.size();
        try {
            // The guard lives in the try block, so it is destroyed either at the end of that block
            // or while the exception unwinds it.
            const WipeOnExit wipe(buffer.data(), buffer.size());
            // Without this check, a guard that wiped in its constructor would pass the checks
            // after it.
            EXPECT_FALSE(AllZero(reinterpret_cast<const unsigned char*>(buffer.data()), size))
                << testCase.name << ": wiped too early";
            if (testCase.throws) {
                throw std::runtime_error("the key file could not be written");
            }
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(testCase.throws) << testCase.name;
            // The guard is gone before the handler runs.
            EXPECT_EQ(buffer, std::string(size, '\0')) << testCase.name;
        }
        // Both cases get here: the handler does not rethrow, so the throwing case is checked a
        // second time.
        EXPECT_EQ(buffer, std::string(size, '\0')) << testCase.name;
    }
}

TEST(WipeOnExitTest, WipesOnlyTheBytesItWasGiven) {
    std::array<unsigned char, 8> buffer = {1, 2, 3, 4, 5, 6, 7, 8};
    { const WipeOnExit wipe(buffer.data() + 2, 4); }
    // Offset 2 and length 4 cover the values 3 to 6; the two bytes on each side show that the wipe
    // stays within its range.
    EXPECT_EQ(buffer, (std::array<unsigned char, 8>{1, 2, 0, 0, 0, 0, 7, 8}));
}

TEST(SecretKeyTest, HoldsTheBytesItIsGiven) {
    const SecretKey key(kSeed);
    // With both ends given, std::equal compares the lengths as well, so a wrong size() fails too.
    EXPECT_TRUE(std::equal(kSeed.begin(), kSeed.end(), key.data(), key.data() + key.size()));
    EXPECT_TRUE(AllZero(SecretKey().data(), SecretKey::kSize));
}

TEST(SecretKeyTest, AMoveTakesTheBytesAndWipesTheSource) {
    SecretKey source(kSeed);
    const SecretKey taken(std::move(source));
    EXPECT_EQ(taken, SecretKey(kSeed));
    // Reading a moved-from key is intended here: its wiped state is part of what SecretKey
    // promises.
    EXPECT_TRUE(AllZero(source.data(), source.size()));

    SecretKey assigned;
    SecretKey another(kSeed);
    assigned = std::move(another);
    EXPECT_EQ(assigned, SecretKey(kSeed));
    EXPECT_TRUE(AllZero(another.data(), another.size()));

    // A key moved onto itself keeps its bytes.
    SecretKey& self = assigned;
    // Source and target are one object, so a move that wiped its source without checking for this
    // would destroy the key. The reference keeps compilers from warning about a plain self-move.
    assigned = std::move(self);
    EXPECT_EQ(assigned, SecretKey(kSeed));
}

static_assert(!std::is_copy_constructible_v<SecretText>);
static_assert(!std::is_copy_assignable_v<SecretText>);
static_assert(std::is_nothrow_move_constructible_v<SecretText>);
static_assert(std::is_nothrow_move_assignable_v<SecretText>);

// The text cannot be copied, so the result leaves by a move or is built in place.
SecretText TextOf(std::string_view value) {
    SecretText text(value.size());
    std::copy(value.begin(), value.end(), text.data());
    return text;
}

// Shorten(10) on a text of 4 must leave the length alone, since raising it would claim characters
// that the text no longer counts as its own.
TEST(SecretTextTest, StartsZeroAndShortensButNeverGrows) {
    SecretText text(6);
    EXPECT_EQ(text.View(), std::string(6, '\0'));
    std::copy_n("abcdef", 6, text.data());
    text.Shorten(4);
    EXPECT_EQ(text.View(), "abcd");
    text.Shorten(10);
    EXPECT_EQ(text.View(), "abcd");
    text.Shorten(0);
    EXPECT_EQ(text.View(), "");
}

TEST(SecretTextTest, AMoveTakesTheOneBufferAndLeavesNothing) {
    SecretText source = TextOf("arvendel-secret-key ed25519 9d61");
    // Taken before the move, so that the comparisons below can show that the allocation itself
    // changed hands.
    const char* buffer = source.data();
    SecretText taken(std::move(source));
    EXPECT_EQ(taken.data(), buffer);  // the same bytes, not a copy
    EXPECT_EQ(taken.View(), "arvendel-secret-key ed25519 9d61");
    EXPECT_EQ(source.size(), 0u);
    EXPECT_EQ(source.data(), nullptr);

    // The target already owns a buffer here, so the assignment has to replace one and not just
    // fill an empty object.
    SecretText assigned = TextOf("older");
    assigned = std::move(taken);
    EXPECT_EQ(assigned.data(), buffer);
    EXPECT_EQ(taken.data(), nullptr);
    SecretText& self = assigned;
    // A move assignment that released its own buffer first would have nothing left to take.
    assigned = std::move(self);
    EXPECT_EQ(assigned.View(), "arvendel-secret-key ed25519 9d61");
}

}  // namespace
}  // namespace arvendel::tools::tests
