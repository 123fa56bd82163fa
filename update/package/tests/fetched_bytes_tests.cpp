// The fetched parts of a package read as the package: parts join, and a byte
// that was not fetched is an error, never a guess.
#include <gtest/gtest.h>

#include <string>

#include "fetched_bytes.h"
#include "package_error.h"

namespace arvendel::sequence::tests {
namespace {

std::string Read(FetchedBytes& bytes, std::uint64_t offset, std::size_t size) {
    std::string text(size, '\0');
    bytes.ReadAt(offset, text.data(), size);
    return text;
}

TEST(FetchedBytes, ReadsWhatWasAddedAndRefusesEveryByteOutsideIt) {
    FetchedBytes bytes(100);
    EXPECT_EQ(bytes.Size(), 100u);
    bytes.Add(10, "abcde");
    bytes.Add(90, "0123456789");
    EXPECT_EQ(Read(bytes, 10, 5), "abcde");
    EXPECT_EQ(Read(bytes, 12, 2), "cd");
    EXPECT_EQ(Read(bytes, 95, 5), "56789");
    EXPECT_EQ(Read(bytes, 50, 0), "");
    char byte = 0;
    EXPECT_THROW(bytes.ReadAt(9, &byte, 1), PackageError);
    EXPECT_THROW(bytes.ReadAt(15, &byte, 1), PackageError);
    EXPECT_THROW(bytes.ReadAt(14, &byte, 2), PackageError);
    EXPECT_THROW(bytes.ReadAt(100, &byte, 1), PackageError);
    EXPECT_THROW(bytes.ReadAt(UINT64_MAX, &byte, 1), PackageError);
    EXPECT_TRUE(bytes.Holds(10, 15));
    EXPECT_FALSE(bytes.Holds(10, 16));
    EXPECT_TRUE(bytes.Holds(40, 40));
}

TEST(FetchedBytes, PartsThatTouchOrOverlapJoinAndTheNewerBytesWin) {
    FetchedBytes bytes(50);
    bytes.Add(0, "aaaa");
    bytes.Add(8, "cccc");
    bytes.Add(20, "eeee");
    // Touches the first, overlaps the second: one part from 0 to 12.
    bytes.Add(4, "bbbbBB");
    EXPECT_EQ(Read(bytes, 0, 12), "aaaabbbbBBcc");
    EXPECT_FALSE(bytes.Holds(0, 13));
    // Inside one part.
    bytes.Add(1, "X");
    EXPECT_EQ(Read(bytes, 0, 3), "aXa");
    // Covering several.
    bytes.Add(0, std::string(30, 'z'));
    EXPECT_EQ(Read(bytes, 0, 30), std::string(30, 'z'));
}

TEST(FetchedBytes, APartOutsideThePackageIsRefused) {
    FetchedBytes bytes(10);
    EXPECT_THROW(bytes.Add(5, "123456"), PackageError);
    EXPECT_THROW(bytes.Add(11, ""), PackageError);
    EXPECT_THROW(bytes.Add(UINT64_MAX, "1"), PackageError);
    bytes.Add(10, "");
    bytes.Add(4, "123456");
    EXPECT_EQ(Read(bytes, 4, 6), "123456");
}

}  // namespace
}  // namespace arvendel::sequence::tests
