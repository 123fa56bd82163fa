// The publisher's secret key in memory, and the text of its key file: each
// owned by one object at a time and wiped when that object goes, on every
// path out, exceptions included.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace arvendel::tools {

// Overwrites secret bytes in a way the compiler may not drop: the writes go
// through a volatile pointer, so they stay even right before the memory dies.
void WipeSecret(void* data, std::size_t size) noexcept;

// Wipes the bytes it is given when it is destroyed. For secret bytes whose
// owner cannot wipe them itself (a key file's text, the key's own storage).
class WipeOnExit {
  public:
    WipeOnExit(void* data, std::size_t size) noexcept : data_(data), size_(size) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { WipeSecret(data_, size_); }

  private:
    void* data_;
    std::size_t size_;
};

// Text that holds a secret key (a key file's line): a buffer of its own, wiped
// when it goes, on every path out. Move-only: a move takes the buffer, so no
// copy outlives the one owner, and nothing reallocates it behind the wipe.
class SecretText {
  public:
    SecretText() noexcept = default;
    // `size` zero bytes.
    explicit SecretText(std::size_t size);
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { Wipe(); }

    char* data() noexcept { return bytes_.get(); }
    std::size_t size() const noexcept { return size_; }
    std::string_view View() const noexcept { return {bytes_.get(), size_}; }
    // Cuts the text to `size` bytes, at most size(), and wipes the rest.
    void Shorten(std::size_t size) noexcept;

  private:
    void Wipe() noexcept;

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace arvendel::tools

namespace arvendel::sequence {

// The Ed25519 seed. Move-only: a move takes the bytes and wipes the source,
// so no copy outlives the key's one owner.
class SecretKey {
  public:
    static constexpr std::size_t kSize = 32;

    SecretKey() noexcept = default;  // all zero
    explicit SecretKey(const std::array<unsigned char, kSize>& bytes) noexcept;
    SecretKey(SecretKey&& other) noexcept;
    SecretKey& operator=(SecretKey&& other) noexcept;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    ~SecretKey() = default;  // wipe_ wipes bytes_

    unsigned char* data() noexcept { return bytes_.data(); }
    const unsigned char* data() const noexcept { return bytes_.data(); }
    static constexpr std::size_t size() noexcept { return kSize; }
    std::span<const unsigned char, kSize> Bytes() const noexcept { return bytes_; }

    bool operator==(const SecretKey& other) const noexcept { return bytes_ == other.bytes_; }

  private:
    std::array<unsigned char, kSize> bytes_{};
    // Declared after bytes_, so destroyed before them: the last thing done
    // to the storage is the wipe.
    tools::WipeOnExit wipe_{bytes_.data(), bytes_.size()};
};

}  // namespace arvendel::sequence
