// The caller's output buffers of a plug-in call. A plug-in is given no size,
// so nothing it writes is trusted: each buffer has the room that the
// plug-in's interface promises, filled with a non-NUL byte, and behind it a
// guard of known bytes. After the call an output is read only when the guard
// is whole and a NUL lies within the room, and only up to that NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arvendel::sitehost {

// Bytes behind every output; a plug-in that writes further than this past
// its room may have damaged memory before the check sees it.
inline constexpr std::size_t kGuardSize = 4096;

class GuardedText {
  public:
    // `name` names the output in messages. HostFailure when the room cannot
    // be had.
    GuardedText(std::string name, std::uint64_t room);
    char* data() { return bytes_.data(); }
    std::uint64_t room() const { return room_; }
    // The text written, up to its NUL. HostFailure (kExitPlugin) naming
    // `exportName` when the guard was written or the room holds no NUL.
    std::string Take(std::string_view exportName) const;

  private:
    std::string name_;
    std::uint64_t room_;
    std::vector<char> bytes_;
};

// A 32-bit integer output (verb, auxValue) with a guard behind it. It starts
// out as a value no export writes, so an output left unset shows.
class GuardedNumber {
  public:
    explicit GuardedNumber(std::string name);
    std::int32_t* data() { return words_.data(); }
    // The value written. HostFailure (kExitPlugin) when the guard was written
    // or the value was left unset.
    std::int32_t Take(std::string_view exportName) const;

  private:
    std::string name_;
    // The value, then the guard words.
    std::vector<std::int32_t> words_;
};

}  // namespace arvendel::sitehost
