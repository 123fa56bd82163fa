/*
 * Builds the output buffers handed to a plug-in and checks them after the call. The constructors
 * lay down the room, a marker for unwritten content and a patterned guard; Take recomputes the
 * same pattern, compares it and only then reads the value. A buffer serves one call: construct it,
 * pass data() to the export, then call Take.
 */
#include "guarded_output.h"

#include <cstring>
#include <limits>
#include <new>

#include "exit_status.h"

namespace arvendel::sitehost {

namespace {

// Fills the room: not NUL, so an output that a plug-in never ended shows.
constexpr char kUnwritten = '\x7f';
// No export writes this verb or auxValue.
constexpr std::int32_t kUnsetNumber = 0x5eadbeef;

// The guard's bytes vary, so that a plug-in that copies a run of one byte
// past its room does not happen to match them.
char GuardByte(std::size_t index) {
    // Index 0 gives 0xa5 and index 1 gives 0xa5 ^ 0x1d = 0xb8; the sequence repeats after 256
    // bytes.
    return static_cast<char>(0xa5 ^ (index * 29));
}

std::int32_t GuardWord(std::size_t index) {
    return static_cast<std::int32_t>(0x6b3a9c51u ^ (index * 0x01000193u));
}

[[noreturn]] void Misbehaved(std::string_view exportName, const std::string& what) {
    throw HostFailure(kExitPlugin, "the plug-in misbehaved: " + std::string(exportName) + " " +
                                       what + "; its outputs are not read");
}

}  // namespace

GuardedText::GuardedText(std::string name, std::uint64_t room)
    : name_(std::move(name)), room_(room) {
    // A room of 0 could not even hold the NUL. The upper bound keeps room + kGuardSize from
    // wrapping: with a 32-bit size_t the largest room is 4294967295 - 4096 = 4294963199.
    if (room == 0 || room > std::numeric_limits<std::size_t>::max() - kGuardSize) {
        throw HostFailure(kExitNetwork, "the page is too large: the " + name_ +
                                            " output would need " + std::to_string(room) +
                                            " bytes");
    }
    try {
        bytes_.assign(static_cast<std::size_t>(room) + kGuardSize, kUnwritten);
    } catch (const std::bad_alloc&) {
        throw HostFailure(kExitNetwork, "not enough memory for the " + name_ + " output (" +
                                            std::to_string(room) + " bytes) of this page");
    }
    for (std::size_t i = 0; i < kGuardSize; ++i) {
        bytes_[static_cast<std::size_t>(room) + i] = GuardByte(i);
    }
}

std::string GuardedText::Take(std::string_view exportName) const {
    const auto room = static_cast<std::size_t>(room_);
    for (std::size_t i = 0; i < kGuardSize; ++i) {
        if (bytes_[room + i] != GuardByte(i)) {
            Misbehaved(exportName, "wrote past the end of its " + name_ + " output (room " +
                                       std::to_string(room_) + " bytes)");
        }
    }
    // The search must end at the room, since the guard pattern itself contains zero bytes that
    // would pass for a terminator.
    const void* end = std::memchr(bytes_.data(), '\0', room);
    if (end == nullptr) {
        Misbehaved(exportName, "left its " + name_ + " output without a NUL within its " +
                                   std::to_string(room_) + " bytes");
    }
    return std::string(bytes_.data(), static_cast<const char*>(end) - bytes_.data());
}

// One value and 4096 / 4 = 1024 guard words make 1025; a vector of integers also keeps the value
// aligned for the plug-in's write.
GuardedNumber::GuardedNumber(std::string name)
    : name_(std::move(name)), words_(1 + kGuardSize / sizeof(std::int32_t)) {
    words_[0] = kUnsetNumber;
    for (std::size_t i = 1; i < words_.size(); ++i) {
        words_[i] = GuardWord(i);
    }
}

std::int32_t GuardedNumber::Take(std::string_view exportName) const {
    for (std::size_t i = 1; i < words_.size(); ++i) {
        if (words_[i] != GuardWord(i)) {
            Misbehaved(exportName, "wrote past the end of its " + name_ + " output (4 bytes)");
        }
    }
    // Tested after the guard, so an overrun is reported as such even when the value itself was
    // left unset.
    if (words_[0] == kUnsetNumber) {
        Misbehaved(exportName, "left its " + name_ + " output unset");
    }
    return words_[0];
}

}  // namespace arvendel::sitehost
