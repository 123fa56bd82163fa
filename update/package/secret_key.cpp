/*
 * Zeroes secret bytes when they change hands or are dropped. A text moves by handing over its
 * buffer, while a key lives inside its object, so moving a key copies the bytes and then wipes the
 * source.
 */
#include "secret_key.h"

#include <algorithm>

namespace arvendel::tools {

void WipeSecret(void* data, std::size_t size) noexcept {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

SecretText::SecretText(std::size_t size)
    : bytes_(std::make_unique<char[]>(size)), size_(size), capacity_(size) {}

SecretText::SecretText(SecretText&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(other.size_), capacity_(other.capacity_) {
    other.size_ = 0;
    other.capacity_ = 0;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        Wipe();
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = 0;
        other.capacity_ = 0;
    }
    return *this;
}

void SecretText::Shorten(std::size_t size) noexcept {
    if (size < size_) {
        WipeSecret(bytes_.get() + size, size_ - size);
        size_ = size;
    }
}

void SecretText::Wipe() noexcept {
    if (bytes_) {
        // Covers capacity_, not size_, so the whole allocation is zeroed even after Shorten has
        // lowered size_.
        WipeSecret(bytes_.get(), capacity_);
    }
}

}  // namespace arvendel::tools

namespace arvendel::sequence {

SecretKey::SecretKey(const std::array<unsigned char, kSize>& bytes) noexcept : bytes_(bytes) {}

// wipe_ is not named here, so its default initializer points it at this object's own bytes_, not
// at the source's.
SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(other.bytes_) {
    tools::WipeSecret(other.bytes_.data(), other.bytes_.size());
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
    if (this != &other) {
        std::copy(other.bytes_.begin(), other.bytes_.end(), bytes_.begin());
        tools::WipeSecret(other.bytes_.data(), other.bytes_.size());
    }
    return *this;
}

}  // namespace arvendel::sequence
